// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/FrameLoop.h"
#include "engine/backend/sdl/Lifecycle.h"
#include "engine/backend/sdl/SdlInput.h"

struct SDL_Window;

namespace mk {
class Application;
}

namespace mk::sdl {

class SdlRenderer;

// A run in a browser page (the WebAssembly build): the canvas is the window, the browser's
// animation frames drive frame(), and the page tells of its own life through the calls below
// (a hidden page is the background at once, the back gesture is the back key). The save
// folder is written back to the browser's storage after every save.
class WebRunner : public FrameLoop {
public:
    WebRunner(std::function<std::unique_ptr<Application>()> makeApplication,
              std::optional<std::uint64_t> seed);
    ~WebRunner() override;

    bool start() override;
    bool frame() override;
    int finish() override;

    // From the page, between two frames.
    void pageHidden();
    void pageShown();
    void backKey();
    // Runs the loop again after sleepIfStill stopped it.
    void wake();

private:
    void updateFrameSize();
    void sleepIfStill();

    std::function<std::unique_ptr<Application>()> makeApplication_;
    std::optional<std::uint64_t> seed_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::optional<SdlInput> input_;
    std::unique_ptr<Application> app_;
    std::optional<Lifecycle> lifecycle_;
    int traceSink_ = -1;
    bool started_ = false;
    bool asleep_ = false;
    bool slept_ = false;         // the next frame ends a sleep
    bool prepared_ = false;      // the frame made a picture's copy ahead (more may follow)
    double longestStep_ = 0.25;  // seconds one frame may advance the game
    double last_ = 0;
};

// The browser program: the data folder the page mounted, the packed assets, then the app's
// frames on the browser's animation callback. Never returns while the game runs; at the end the
// page shows its end screen.
void runWeb(int argc, char** argv, std::function<std::unique_ptr<Application>()> makeApplication);

// navigator.vibrate; 1 when the browser took it.
int vibrateWeb(int milliseconds);
// Tells the page the language the game now shows (a catalogue code): the page's lang and its
// own messages follow it.
void setPageLanguage(const std::string& code);
// Hands a text to the page's live region, for screen readers.
void sayOnPage(const std::string& text);

}  // namespace mk::sdl
