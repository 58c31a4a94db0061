// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/sdl/FrameLoop.h"
#include "engine/backend/sdl/Lifecycle.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SessionRecording.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Script.h"
#include "engine/testing/ScriptRunner.h"

struct SDL_Window;

namespace mk {
class Application;
}

namespace mk::sdl {

class SdlRenderer;
struct RuntimeOptions;

// A run in a window on the display SDL has opened: events, frames in real time at the
// director's animation interval, and sound. A script, when given, drives the window through
// the harness's input and lookup; once it ends the player carries on. --record (or F9) writes
// the session as a script that replays it.
class WindowRunner : public FrameLoop {
public:
    WindowRunner(const RuntimeOptions& options,
                 std::function<std::unique_ptr<Application>()> makeApplication,
                 std::optional<Script> script, const SessionServices& session);
    ~WindowRunner() override;

    bool start() override;
    bool frame() override;
    int finish() override;
    void waitForNextFrame() override;

    // After F9 started a new recording: the arguments to start the program again with, so
    // that the recording begins at a fresh launch (the only start a replay can repeat).
    const std::optional<std::vector<std::string>>& restartArguments() const { return restart_; }

private:
    // The one place where the window's drawable size reaches the director.
    void updateFrameSize();
    // F9: stops the recording, or ends this run to start a recorded one.
    void toggleRecording();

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
    SessionRecording recording_;
    std::optional<std::vector<std::string>> restart_;
    // Scripts and recordings advance the game by the harness's fixed frames, as headless runs
    // do, so that what a window recorded replays exactly; the window only paces them.
    bool fixedFrames_ = false;
    // A recording's replay keeps the recorded frame size whatever the window's.
    bool keepScriptSize_ = false;
    bool started_ = false;
    bool closing_ = false;
    bool seeded_ = false;
    bool firstFrameShown_ = false;
    int status_ = 0;
    std::uint64_t frequency_ = 1;
    std::uint64_t last_ = 0;
};

}  // namespace mk::sdl
