// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "engine/base/Geometry.h"
#include "engine/core/GamePad.h"
#include "engine/core/KeyCode.h"

struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

namespace mk::sdl {

// The one place where SDL's events become the engine's input (delivered through the engine's
// platform input, as every platform's are): the mouse and fingers as touches in design points,
// keys and game pad buttons as key codes, and what the window tells about itself (closed,
// resized, to the background and back) as calls to its owner.
//
// A game pad is opened when it is plugged in (or found at start) and closed when it goes; its
// inputs become the keys the app gave them (padKeys) through PadInput.
class SdlInput {
public:
    struct WindowHandlers {
        std::function<void()> closed;
        // The drawable size changed; the owner hands the new size to the director.
        std::function<void()> resized;
        std::function<void()> background;
        std::function<void()> foreground;
        // F9: starts or stops a recording of the session; without it F9 is an ordinary key.
        std::function<void()> toggleRecording;
        // The window must be shown again (uncovered or restored by the window system).
        std::function<void()> exposed;
    };

    SdlInput(SDL_Window* window, WindowHandlers handlers)
        : window_(window), handlers_(std::move(handlers)) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Handles every event that is waiting now.
    void pollEvents();
    void handle(const SDL_Event& e);

private:
    void handleWindowEvent(const SDL_WindowEvent& e);
    Vec2 toDesign(float windowX, float windowY) const;
    int fingerId(std::int64_t finger);

    // A pad (by SDL's joystick instance id) was unplugged.
    void padRemoved(std::int32_t pad);

    SDL_Window* window_;
    WindowHandlers handlers_;
    bool mouseDown_ = false;
    bool hadFocus_ = false;
    std::map<std::int64_t, int> fingers_;
    int nextFinger_ = 1;  // 0 is the mouse
    PadInput pads_;
};

}  // namespace mk::sdl
