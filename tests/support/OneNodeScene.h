// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Node.h"
#include "tests/support/RunningScene.h"

// A running scene that holds one plain node: what the tests of timers and actions on a node
// start from.
struct OneNodeSceneTest : RunningSceneTest {
    mk::Node* node = nullptr;
    void SetUp() override {
        RunningSceneTest::SetUp();
        node = mk::Node::create();
        scene->addChild(node);
    }
};
