// SPDX-License-Identifier: MIT
#pragma once

#include <thread>

#include "engine/backend/sdl/RendererChoice.h"

namespace mk::sdl {

// Loads the system's GL libraries and, with Mesa, its driver (tens of megabytes with the
// compiler it brings, a third of making a GL context) on a worker while the display opens, so
// that the window's renderer, made next, finds them loaded. Only where the window will try GL:
// a machine without a GPU drawn by the CPU renderer loads none of it. Waits for the worker
// when it goes.
class GlDriverWarmUp {
public:
    explicit GlDriverWarmUp(RendererChoice choice);
    ~GlDriverWarmUp();
    GlDriverWarmUp(const GlDriverWarmUp&) = delete;
    GlDriverWarmUp& operator=(const GlDriverWarmUp&) = delete;

private:
    std::thread worker_;
};

}  // namespace mk::sdl
