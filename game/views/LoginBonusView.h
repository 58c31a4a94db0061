// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/screen/ViewCommon.h"

namespace mk {
class LayerColor;
class Sprite;
}  // namespace mk

// The daily login bonus: a banner opens sideways over a darkened screen, announces the 2000
// auto-turbo games that the title has already granted, and waits for the take button. The
// secret code's bonus is announced the same way, under its own headings.
class LoginBonusView : public mk::Layer {
public:
    // What the banner says: the two headings and the item granted, as catalogue keys.
    struct Gift {
        std::string headline;
        std::string latinHeadline;
        std::string item;
    };
    static const Gift kDailyBonus;
    static const Gift kSecretCode;

    static LoginBonusView* create();
    static LoginBonusView* create(const Gift& gift);
    bool init() override;
    bool init(const Gift& gift);
    std::string typeName() const override { return "LoginBonusView"; }

    void setOnTaken(std::function<void()> fn) { onTaken = std::move(fn); }
    // Acts on touch began only.
    void Event_Btn_Close(mk::Ref* sender, mk::Button::TouchEventType type);

    // When the take button starts to take touches, counted from the building of the view.
    static constexpr float kButtonReadyDelay = 2.3f;

private:
    void runEntrance();

    std::function<void()> onTaken;
    mk::Size screenSize;
    mk::LayerColor* panelLayer = nullptr;
    mk::LayerColor* curtain = nullptr;
    mk::Sprite* banner = nullptr;
    mk::Button* takeButton = nullptr;
};
