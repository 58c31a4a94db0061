// SPDX-License-Identifier: MIT
#include "game/views/BgmTipPanel.h"

#include "game/savedata/SaveKeys.h"

// Gives the shared volume panel the music volume's save key and one number; the behaviour is
// inherited.
BgmTipPanel* BgmTipPanel::create() {
    return mk::createNode<BgmTipPanel>();
}

BgmTipPanel::BgmTipPanel() : VolumeTipPanel(savekey::kBgmVolume, 752.0f) {}

BgmTipPanel::~BgmTipPanel() = default;

bool BgmTipPanel::init() {
    return VolumeTipPanel::init();
}
