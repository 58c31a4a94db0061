#pragma once

#include <SDL.h>

#include <functional>
#include <map>

#include "engine/base/Geometry.h"

namespace mk::sdl {

// The one place where SDL's events become the engine's input: the mouse and fingers as
// touches in design points, keys as key codes, and what the window tells about itself (closed,
// resized, to the background and back) as calls to its owner.
class SdlInput {
public:
    struct WindowHandlers {
        std::function<void()> closed;
        // The drawable size changed; the owner hands the new size to the director.
        std::function<void()> resized;
        std::function<void()> background;
        std::function<void()> foreground;
    };

    SdlInput(SDL_Window* window, WindowHandlers handlers)
        : window_(window), handlers_(std::move(handlers)) {}

    // Handles every event that is waiting now.
    void pollEvents();
    void handle(const SDL_Event& e);

private:
    void handleWindowEvent(const SDL_WindowEvent& e);
    Vec2 toDesign(float windowX, float windowY) const;
    int fingerId(SDL_FingerID finger);

    SDL_Window* window_;
    WindowHandlers handlers_;
    bool mouseDown_ = false;
    bool hadFocus_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;  // 0 is the mouse
};

}  // namespace mk::sdl
