// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

// Asks the player to review the game in the store. The plain form only opens the store page;
// the rewarded form's yes also grants "「オートレバー10」". Either button reports onClosed once.
class ReviewPrompt : public mk::Layer {
public:
    static ReviewPrompt* create();
    bool init() override;
    std::string typeName() const override { return "ReviewPrompt"; }

    enum class Kind { Plain, Rewarded };
    void createText(Kind kind);
    void setOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }

    void Btn_Review_No(mk::Ref* sender, mk::Button::TouchEventType type);
    void Btn_Review_Yes(mk::Ref* sender, mk::Button::TouchEventType type);
    void Btn_Review_Yes_Kaihou(mk::Ref* sender, mk::Button::TouchEventType type);

private:
    // Common tail of every release: both buttons off, the grant, the callback, the exit.
    void close(bool openStore, bool grant);

    std::function<void()> onClosed_;
    mk::Size windowSize_;
    mk::LayerColor* panelLayer_ = nullptr;
    mk::Sprite* dialog_ = nullptr;
    mk::Button* yesButton_ = nullptr;
    mk::Button* noButton_ = nullptr;
    bool closing_ = false;
};
