// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "game/savedata/SaveKeys.h"
#include "tests/support/GameFixture.h"

// The game fixture with the audio list, an application object for links, and a plain scene
// whose layer plays the owner (the game scene). Touches that reach the owner got past every
// view above it.
class SwipeTest : public GameTest {
protected:
    SwipeTest() : GameTest("swipe") {}

    void setUpServices() override { loadAudioList("audio.json"); }

    void SetUp() override {
        GameTest::SetUp();
        runOwnerScene();
    }

    // Sound effects played since the last call, by their file's stem ("Turbo_ON").
    std::vector<std::string> takeSounds() {
        std::vector<std::string> out;
        for (std::size_t i = soundsSeen_; i < events.size(); ++i) {
            if (events[i].kind != "audio.play")
                continue;
            out.push_back(std::filesystem::path(mk::stringAt(events[i].fields, "file")).stem());
        }
        soundsSeen_ = events.size();
        return out;
    }

    LinkApp app;

private:
    std::size_t soundsSeen_ = 0;
};
