// SPDX-License-Identifier: MIT
#pragma once

namespace mk {
class Application;
}

namespace mk::sdl {

// The app's place between foreground and background, told to it once per change, whoever
// reports the change (the window, a script line, the end of the run).
class Lifecycle {
public:
    explicit Lifecycle(Application& app) : app_(app) {}
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

    // Ends the app the way a phone does: it enters the background first, so whatever it saves
    // there is saved; then the director ends, the sound stops and every scene is let go.
    void endApplication();

private:
    Application& app_;
    bool background_ = false;
};

}  // namespace mk::sdl
