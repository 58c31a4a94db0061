// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

class SaveStore;

// The mode select panel: a heading, a hint and one button per mode (tags 10 to 28 for mode ids
// 0 to 18), drawn locked, open or cleared from the records as they are when the panel is built.
// Releasing an open mode stores it as "ゲームモード" of record 19 and reports it to onChosen.
class ModePanel : public mk::Layer {
public:
    static constexpr int kFirstButtonTag = 10;

    enum class ButtonState { Locked, Open, Cleared };

    static ModePanel* create();
    bool init() override;
    std::string typeName() const override { return "ModePanel"; }
    // An open mode was chosen and stored.

    // The mode the player chose, once stored as the mode in play.
    void setOnChosen(std::function<void(int mode)> fn) { onChosen_ = std::move(fn); }

    void Event_Btn_List(mk::Ref* sender, mk::Button::TouchEventType type);
    // Switches every mode button's touch off; once called, no mode can be chosen any more.
    void btn_false();

    // How mode `mode` is drawn, from its record.
    static ButtonState stateOf(const SaveStore* store, int mode);

private:
    void addModeButton(int mode);

    SaveStore* store_ = nullptr;
    mk::Size windowSize_;
    std::function<void(int mode)> onChosen_;
    bool closed_ = false;
};
