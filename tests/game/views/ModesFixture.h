// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "game/savedata/SaveKeys.h"
#include "tests/game/views/ViewFixture.h"

// The view fixture with the game's audio list, so that the sounds a view plays show up in the
// trace, and a helper that finds the label showing a text.
class ModesTest : public ViewTest {
protected:
    void setUpServices() override { loadAudioList("data/audio.json"); }

    static mk::Label* labelWithText(const mk::Node* root, const std::string& text) {
        for (mk::Label* label : labelsBelow(root))
            if (label->getString() == text)
                return label;
        return nullptr;
    }
};
