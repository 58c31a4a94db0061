#include "engine/backend/sdl/Lifecycle.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace mk::sdl {

void Lifecycle::enterBackground() {
    if (background_)
        return;
    background_ = true;
    Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    app_.applicationDidEnterBackground();
}

void Lifecycle::enterForeground() {
    if (!background_)
        return;
    background_ = false;
    app_.applicationWillEnterForeground();
}

void Lifecycle::endApplication() {
    enterBackground();
    Director* director = Director::getInstance();
    director->end();
    AudioEngine::end();
    director->setRenderer(nullptr);
    director->reset();
}

}  // namespace mk::sdl
