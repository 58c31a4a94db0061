// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/screen/ViewCommon.h"

namespace mk {
class LayerColor;
class Sprite;
}  // namespace mk

// The daily login bonus: a banner opens sideways over a darkened screen, announces the 2000
// auto-turbo games that the title has already granted, and waits for the take button.
class LoginView : public mk::Layer {
public:
    static LoginView* create();
    bool init() override;
    std::string typeName() const override { return "LoginView"; }

    void setCallback(const ViewCallback& callback) { this->callback = callback; }
    // Acts on touch began only.
    void Event_Btn_Close(mk::Ref* sender, mk::Button::TouchEventType type);

    static constexpr int kResultTaken = 5;
    // When the take button starts to take touches, counted from the building of the view.
    static constexpr float kButtonReadyDelay = 2.3f;

private:
    void runEntrance();

    ViewCallback callback;
    mk::Size screenSize;
    mk::LayerColor* panelLayer = nullptr;
    mk::LayerColor* curtain = nullptr;
    mk::Sprite* banner = nullptr;
    mk::Button* takeButton = nullptr;
};
