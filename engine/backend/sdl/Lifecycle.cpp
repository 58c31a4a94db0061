// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/Lifecycle.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/PlatformInput.h"

namespace mk::sdl {

// Passes foreground and background changes to the app, with background_ dropping repeats, so
// endApplication() can enter the background whether or not the app is there already.
void Lifecycle::enterBackground() {
    if (background_)
        return;
    // Changed before the callbacks, so a nested report returns at once.
    background_ = true;
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    app_.applicationDidEnterBackground();
    input::reportBackground();
}

void Lifecycle::enterForeground() {
    if (!background_)
        return;
    background_ = false;
    app_.applicationWillEnterForeground();
    input::reportForeground();
}

void Lifecycle::endApplication() {
    enterBackground();
    Director* director = Director::getInstance();
    director->end();
    AudioEngine::end();
    // The caller owns the renderer and may free it next, so the director lets go.
    director->setRenderer(nullptr);
    director->reset();
}

}  // namespace mk::sdl
