#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>
#include <optional>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"

namespace mk::sdl {

namespace {

std::optional<KeyCode> keyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_MENU:
            return KeyCode::Menu;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        default:
            break;
    }
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    return std::nullopt;
}

void call(const std::function<void()>& fn) {
    if (fn)
        fn();
}

}  // namespace

void SdlInput::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

Vec2 SdlInput::toDesign(float windowX, float windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Size visible = Director::getInstance()->getVisibleSize();
    return {windowX / std::max(1, ww) * visible.width,
            (1.0f - windowY / std::max(1, wh)) * visible.height};
}

int SdlInput::fingerId(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end())
        return it->second;
    int id = nextFinger_++;
    fingers_[finger] = id;
    return id;
}

void SdlInput::handleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // A new window may be hidden and shown again, or lose a focus it never had, while
            // it opens: that is no trip to the background.
            if (!hadFocus_)
                break;
            mouseDown_ = false;
            call(handlers_.background);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            hadFocus_ = true;
            call(handlers_.foreground);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            call(handlers_.foreground);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            call(handlers_.resized);
            break;
        default:
            break;
    }
}

void SdlInput::handle(const SDL_Event& e) {
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT:
            call(handlers_.closed);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            input->touchBegan(0, toDesign(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_)
                break;
            input->touchMoved(0, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            input->touchEnded(0, toDesign(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            Vec2 p = toDesign(e.tfinger.x * ww, e.tfinger.y * wh);
            int id = fingerId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                input->touchBegan(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input->touchMoved(id, p);
            } else {
                input->touchEnded(id, p);
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat)
                break;
            if (auto key = keyFor(e.key.keysym.sym))
                director->keyPressed(*key);
            break;
        case SDL_KEYUP:
            if (auto key = keyFor(e.key.keysym.sym))
                director->keyReleased(*key);
            break;
        default:
            break;
    }
}

}  // namespace mk::sdl
