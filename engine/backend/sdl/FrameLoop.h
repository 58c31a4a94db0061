// SPDX-License-Identifier: MIT
#pragma once

namespace mk::sdl {

// One run of the app as the platform drives it: start once, then frame after frame until a
// frame says the run is over, then finish once. A desktop program loops over frame() itself
// (runToEnd); a browser hands frame() to its own animation callback, which is why no call
// here may block for longer than one frame.
class FrameLoop {
public:
    virtual ~FrameLoop() = default;

    // Sets the app up and launches it. False when it could not start (the reason is printed);
    // finish() then reports the failure.
    virtual bool start() = 0;
    // One frame: input, then the game's logic and drawing. False once the run is over.
    virtual bool frame() = 0;
    // Ends the app (it enters the background first, so whatever it saves there is saved) and
    // returns the exit status: 0 done, 1 failure.
    virtual int finish() = 0;

    // Between two frames on a desktop: sleeps out the rest of the frame interval. A browser
    // paces the frames itself and never calls it.
    virtual void waitForNextFrame() {}
};

// The desktop loop: start, frames until done, finish; returns the exit status.
inline int runToEnd(FrameLoop& loop) {
    if (loop.start())
        while (loop.frame()) loop.waitForNextFrame();
    return loop.finish();
}

}  // namespace mk::sdl
