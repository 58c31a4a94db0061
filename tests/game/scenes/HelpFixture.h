// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "tests/support/GameFixture.h"

// The game fixture with the game's audio list and links recorded rather than followed.
// `owner` is a plain layer that plays the title; `touchesBelow` counts what got past the view.
class HelpTest : public GameTest {
protected:
    HelpTest() : GameTest("help") {}

    void setUpServices() override {
        loadAudioList("data/audio.json");
        mk::Application::setOpenUrlHandler([](const std::string&) { return true; });
    }
    void tearDownServices() override { mk::Application::setOpenUrlHandler(nullptr); }

    void SetUp() override {
        GameTest::SetUp();
        runOwnerScene();
    }

    LinkApp app;
};
