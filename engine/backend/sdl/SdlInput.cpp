// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/backend/sdl/GamePads.h"
#include "engine/core/Director.h"
#include "engine/core/KeyCode.h"
#include "engine/core/PlatformInput.h"

namespace mk::sdl {

namespace {

// Turns SDL's event queue into the engine's input. Polling drains the queue and sends each event
// through one switch: mouse and fingers become touches in design coordinates, keys become engine
// key codes, pad buttons and the right trigger go to the pad state, and window events call the
// owner's handlers. A mouse drag lives in a flag that press sets and release or loss of focus
// clears. Finger numbers last from first contact to lift. Keys and buttons without a counterpart
// are dropped.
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
    // SDL numbers its letter keys consecutively, so the distance from the first carries over:
    // SDLK_d is 3 past SDLK_a and gives KeyCode::A + 3. This needs KeyCode's letters to stay
    // consecutive and in order, as the digits and F1 to F12 below need theirs.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    return std::nullopt;
}

// Calling an empty std::function throws, so a handler the owner left unset is skipped here.
void call(const std::function<void()>& fn) {
    if (fn)
        fn();
}

std::optional<PadButton> padButtonOf(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DPadRight;
        default:
            return std::nullopt;
    }
}

// The right trigger counts as held past half its travel and as let go below a quarter, so a
// finger resting near the middle does not flicker its key.
constexpr Sint16 kTriggerHeld = 16384, kTriggerLetGo = 8192;

}  // namespace

SdlInput::~SdlInput() {
    closeAllGamePads();
}

void SdlInput::padRemoved(std::int32_t pad) {
    // What the pad held is let go: a control held as it is unplugged must not stay held.
    pads_.padGone(pad);
    closeGamePad(pad);
}

// Handlers and touch callbacks run inside this loop, and an event they push is handled before it
// returns.
void SdlInput::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

Vec2 SdlInput::toDesign(float windowX, float windowY) const {
    // SDL reports mouse positions in window units, so the window's size is the matching scale, not
    // its size in pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return Director::getInstance()->screenToPoint(windowX, windowY, static_cast<float>(ww),
                                                  static_cast<float>(wh));
}

// Gives SDL's 64-bit finger id a small number and keeps it until the finger lifts. The counter
// only goes up here, so a later contact gets a new number even if SDL reuses its id.
int SdlInput::fingerId(std::int64_t finger) {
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
            // Ends the drag on this side: motion or a release arriving later is ignored until the
            // next press.
            mouseDown_ = false;
            // Minimising can bring a focus loss as well, so this handler may be called twice in a
            // row.
            call(handlers_.background);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            hadFocus_ = true;
            call(handlers_.foreground);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            call(handlers_.exposed);
            call(handlers_.foreground);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            call(handlers_.exposed);
            break;
        // SDL sends this for every change of size, whether the user or the program made it.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            call(handlers_.resized);
            break;
        default:
            break;
    }
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            call(handlers_.closed);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event. Without this test one tap would arrive
            // twice, once as a finger and once as the mouse.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            input::touchBegan(0, toDesign(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Motion with no button held is only hovering and moves no touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_)
                break;
            input::touchMoved(0, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            input::touchEnded(0, toDesign(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            // Finger positions arrive as fractions of the window, while toDesign takes window
            // units: 0.5 across a window 800 wide becomes 400.
            Vec2 p = toDesign(e.tfinger.x * ww, e.tfinger.y * wh);
            int id = fingerId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                input::touchBegan(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input::touchMoved(id, p);
            } else {
                input::touchEnded(id, p);
                // Erased only after the end is reported, since that report still needs the number.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
            // A held key makes the system send repeated presses; only the first counts.
            if (e.key.repeat)
                break;
            // F9 belongs to the runtime while it can record: it starts and stops a recording.
            if (e.key.keysym.sym == SDLK_F9 && handlers_.toggleRecording) {
                handlers_.toggleRecording();
                break;
            }
            if (auto key = keyFor(e.key.keysym.sym))
                input::keyPressed(*key);
            break;
        case SDL_KEYUP:
            // The press went to the recorder, so its release is withheld too. With no recording
            // handler, F9 is an ordinary key.
            if (e.key.keysym.sym == SDLK_F9 && handlers_.toggleRecording)
                break;
            if (auto key = keyFor(e.key.keysym.sym))
                input::keyReleased(*key);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival SDL gives a device index here, but on removal, as in button and axis
            // events, an instance id. The two must not be interchanged.
            openGamePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            padRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            if (auto pad = padButtonOf(button))
                pads_.set(e.cbutton.which, *pad, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                break;
            // A pull to 17000 sets the button, easing back to 12000 changes nothing, and 8000 lets
            // it go.
            if (e.caxis.value >= kTriggerHeld)
                pads_.set(e.caxis.which, PadButton::RightTrigger, true);
            else if (e.caxis.value < kTriggerLetGo)
                pads_.set(e.caxis.which, PadButton::RightTrigger, false);
            break;
        default:
            break;
    }
}

}  // namespace mk::sdl
