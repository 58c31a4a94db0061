// SPDX-License-Identifier: MIT
#pragma once

#include "game/views/VolumeTipPanel.h"

// The pips of the music volume.
class BgmTipPanel : public VolumeTipPanel {
public:
    static BgmTipPanel* create();
    BgmTipPanel();
    ~BgmTipPanel() override;
    bool init() override;
    std::string typeName() const override { return "BgmTipPanel"; }

    // Forwards to the base panel, like the two below; ConfigView passes 0 for a first tip and 1
    // after a volume step.
    void Bgm_Tip_Action(int form) { tipAction(form); }
    void Bgm_Tip_Close() { tipClose(); }
    void Bgm_Tip_Delete() { tipDelete(); }
};
