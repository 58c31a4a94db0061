// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/backend/sdl/FrameLoop.h"
#include "engine/backend/sdl/Lifecycle.h"
#include "engine/backend/sdl/SessionRecording.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Script.h"
#include "engine/testing/ScriptRunner.h"

namespace mk {
class Application;
}

namespace mk::sdl {

class OffscreenOnlyRenderer;
class SoftwareRenderer;
struct RuntimeOptions;

// A run without a window or audio device, under a script: fixed frames of the harness, as
// fast as the machine allows, with seeded randomness and clocks, so every run repeats. A
// script that is a recording runs with its seed, start time and frame size and must end as the
// recording did; --record writes the run itself as such a script.
class HeadlessRunner : public FrameLoop {
public:
    HeadlessRunner(const RuntimeOptions& options,
                   std::function<std::unique_ptr<Application>()> makeApplication, Script script,
                   const SessionServices& session);
    ~HeadlessRunner() override;

    bool start() override;
    bool frame() override;
    int finish() override;

private:
    std::function<std::unique_ptr<Application>()> makeApplication_;
    std::optional<Script> script_;
    HarnessOptions harnessOptions_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    std::optional<Harness> harness_;
    std::unique_ptr<OffscreenOnlyRenderer> frames_;
    std::unique_ptr<Application> app_;
    std::optional<Lifecycle> lifecycle_;
    std::optional<ScriptRunner> runner_;
    SessionRecording recording_;
    std::string recordFile_;
    bool started_ = false;
    bool mismatch_ = false;
};

}  // namespace mk::sdl
