// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/ScriptHooks.h"

#include "engine/backend/sdl/Lifecycle.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace mk::sdl {

// Draws the director's scene through a renderer swapped in for a single call, and gives a script
// runner closures that take shots and send the app to the background and back.
Image captureWith(Renderer& renderer) {
    Director* director = Director::getInstance();
    Renderer* previous = director->getRenderer();
    director->setRenderer(&renderer);
    director->drawScene();
    Image image = renderer.readPixels();
    director->setRenderer(previous);
    return image;
}

ScriptRunner::Hooks scriptHooks(Lifecycle& lifecycle, std::function<Image()> capture) {
    ScriptRunner::Hooks hooks;
    hooks.capture = std::move(capture);
    // Holds the lifecycle by reference, so it must outlive the hooks.
    hooks.background = [&lifecycle] { lifecycle.enterBackground(); };
    hooks.foreground = [&lifecycle] { lifecycle.enterForeground(); };
    return hooks;
}

}  // namespace mk::sdl
