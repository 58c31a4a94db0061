// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

class SaveStore;

// The banner that announces the current STEP-UP mission: plain at the start of a play, over a
// short burst when the play goes on to the next step. Reports onClosed when its OK button is
// touched.
class MissionView : public mk::Layer {
public:
    static MissionView* create();
    bool init() override;
    std::string typeName() const override { return "MissionView"; }

    // Plain over the game screen, or animated over the owner's black sheet (the next step).
    enum class Entrance { Plain, Animated };
    void createView(Entrance entrance);
    void setOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }

    void Event_Btn_Close(mk::Ref* sender, mk::Button::TouchEventType type);

    // The mission of a step, with N filled in twice.
    static std::string missionText(int step);

private:
    std::function<void()> onClosed_;
    SaveStore* store_ = nullptr;
    mk::LayerColor* panelLayer_ = nullptr;
    mk::LayerColor* screenLayer_ = nullptr;
    mk::Sprite* banner_ = nullptr;
    mk::Button* okButton_ = nullptr;
};
