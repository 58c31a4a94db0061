// SPDX-License-Identifier: MIT
#pragma once

#include "game/views/VolumeTipPanel.h"

// The pips of the sound-effect volume.
class SeTipPanel : public VolumeTipPanel {
public:
    static SeTipPanel* create();
    SeTipPanel();
    ~SeTipPanel() override;
    bool init() override;
    std::string typeName() const override { return "SeTipPanel"; }

    // The three Se_Tip methods are plain forwards to the base's tipAction, tipClose and tipDelete;
    // this class adds no state of its own.
    void Se_Tip_Action(int form) { tipAction(form); }
    void Se_Tip_Close() { tipClose(); }
    void Se_Tip_Delete() { tipDelete(); }
};
