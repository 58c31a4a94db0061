// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/testing/Harness.h"

// Runs `draw` once for each frame size (pixels), with the director's frame set to it and a
// software renderer of that size drawing the harness's frames. The harness is left with no
// renderer, also when `draw` stops at a failed assertion.
inline void atEachFrameSize(mk::Harness& harness, std::initializer_list<mk::Vec2> sizes,
                            const std::function<void(mk::Renderer& renderer, int w, int h)>& draw) {
    for (const mk::Vec2 size : sizes) {
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        mk::Director::getInstance()->setFrameSize(size.x, size.y);
        auto renderer = mk::sdl::SdlRenderer::createSoftware(w, h);
        ASSERT_NE(renderer, nullptr);
        harness.setRenderer(renderer.get());
        draw(*renderer, w, h);
        harness.setRenderer(nullptr);
    }
}
