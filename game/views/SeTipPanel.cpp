// SPDX-License-Identifier: MIT
#include "game/views/SeTipPanel.h"

#include "game/savedata/SaveKeys.h"

// Sets up the shared volume tip panel for sound effects, handing the base kSeVolume and 148.0f.
SeTipPanel* SeTipPanel::create() {
    return mk::createNode<SeTipPanel>();
}

SeTipPanel::SeTipPanel() : VolumeTipPanel(savekey::kSeVolume, 148.0f) {}

SeTipPanel::~SeTipPanel() = default;

bool SeTipPanel::init() {
    return VolumeTipPanel::init();
}
