// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

// A harness running an empty scene: what the tests of input, focus and nodes build on.
struct RunningSceneTest : ::testing::Test {
    mk::Harness h;
    mk::Scene* scene = nullptr;
    void SetUp() override {
        scene = mk::Scene::create();
        mk::Director::getInstance()->runWithScene(scene);
    }
};
