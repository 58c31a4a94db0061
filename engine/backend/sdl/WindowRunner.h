#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/backend/sdl/FrameLoop.h"
#include "engine/backend/sdl/Lifecycle.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Script.h"
#include "engine/testing/ScriptRunner.h"

namespace mk {
class Application;
}

namespace mk::sdl {

class SdlRenderer;
struct RuntimeOptions;

// A run in a window on the display SDL has opened: events, frames in real time at the
// director's animation interval, and sound. A script, when given, drives the window through
// the harness's input and lookup; once it ends the player carries on.
class WindowRunner : public FrameLoop {
public:
    WindowRunner(const RuntimeOptions& options,
                 std::function<std::unique_ptr<Application>()> makeApplication,
                 std::optional<Script> script);
    ~WindowRunner() override;

    bool start() override;
    bool frame() override;
    int finish() override;
    void waitForNextFrame() override;

private:
    // The one place where the window's drawable size reaches the director.
    void updateFrameSize();

    const RuntimeOptions& options_;
    std::function<std::unique_ptr<Application>()> makeApplication_;
    std::optional<Script> script_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::optional<SdlInput> input_;
    std::optional<Harness> harness_;
    std::unique_ptr<Application> app_;
    std::optional<Lifecycle> lifecycle_;
    std::optional<ScriptRunner> runner_;
    bool started_ = false;
    bool closing_ = false;
    bool seeded_ = false;
    int status_ = 0;
    Uint64 frequency_ = 1;
    Uint64 last_ = 0;
};

}  // namespace mk::sdl
