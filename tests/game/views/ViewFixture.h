// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/GameFixture.h"

// The game fixture with a plain scene whose one layer plays the owner of the view under test.
// Trace events are kept so tests can see links opened, saves written and the app ending.
class ViewTest : public GameTest {
protected:
    ViewTest() : GameTest("views") {}

    void SetUp() override {
        GameTest::SetUp();
        runOwnerScene();
    }

    LinkApp app;  // the views open links through the application object, as the game does
};
