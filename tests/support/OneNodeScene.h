// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

// A harness running a scene that holds one plain node: what the tests of timers and actions on
// a node start from.
struct OneNodeSceneTest : ::testing::Test {
    mk::Harness h;
    mk::Scene* scene = nullptr;
    mk::Node* node = nullptr;
    void SetUp() override {
        scene = mk::Scene::create();
        mk::Director::getInstance()->runWithScene(scene);
        node = mk::Node::create();
        scene->addChild(node);
    }
};
