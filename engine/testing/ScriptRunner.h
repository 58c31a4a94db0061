// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/GamePad.h"
#include "engine/render/Image.h"
#include "engine/testing/Script.h"

namespace mk {

class Harness;

// Plays a script against the harness one frame at a time, so the same runner serves a
// headless run (frames as fast as the machine goes) and a window (frames in real time): the
// caller runs a frame whenever beforeFrame() returns true.
class ScriptRunner {
public:
    struct Hooks {
        // The picture of the current frame; empty when none can be made.
        std::function<Image()> capture;
        // The app's lifecycle; without them the harness calls the application directly.
        std::function<void()> background;
        std::function<void()> foreground;
        // The app enters the background and ends (quit).
        std::function<void()> quit;
        // The window's frame becomes this many pixels; without it the director's frame size is
        // set directly.
        std::function<void(int width, int height)> resize;
    };

    ScriptRunner(Script script, Harness& harness, Hooks hooks, double frameSeconds);

    // Runs the commands due before the next frame. False once the script has ended: by quit,
    // at its end, or on an error (see failed()).
    bool beforeFrame();

    bool quitRequested() const { return quit_; }
    bool failed() const { return !error_.empty(); }
    // "FILE:LINE: what went wrong".
    const std::string& error() const { return error_; }

private:
    bool runCommand(const ScriptCommand& cmd);
    bool fail(const ScriptCommand& cmd, const std::string& what);
    int framesFor(double seconds) const;
    bool writeFile(const ScriptCommand& cmd, const std::string& bytes);

    Script script_;
    Harness& harness_;
    Hooks hooks_;
    double frameSeconds_;
    size_t next_ = 0;
    bool quit_ = false;
    bool done_ = false;
    std::string error_;

    // Work spread over frames: waiting, the second half of a tap, the moves of a swipe.
    int waitFrames_ = 0;
    bool pendingUp_ = false;
    Vec2 upAt_;
    int upFinger_ = 0;
    std::optional<PadButton> padUp_;
    struct Swipe {
        bool active = false;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int frames = 0, done = 0;
    } swipe_;
};

}  // namespace mk
