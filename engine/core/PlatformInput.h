// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/core/KeyCode.h"

namespace mk {

// Everything the platform tells the engine about the player and the device, in the order it
// arrives: touches (fingers; the mouse is finger 0), keys, the app's trips to the background
// and back, and the frame's new size. A window, a script and a browser all deliver their input
// through here, so one observer sees a whole session (the session recorder is one).
struct InputEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyPress,
        KeyRelease,
        Background,
        Foreground,
        Resize,
    };
    Kind kind = Kind::TouchDown;
    int finger = 0;
    Vec2 location;  // design points
    KeyCode key = KeyCode::None;
    int widthPixels = 0, heightPixels = 0;
};

namespace input {

// Touches and keys go to the director's dispatcher and key handling.
void touchBegan(int finger, Vec2 location);
void touchMoved(int finger, Vec2 location);
void touchEnded(int finger, Vec2 location);
void touchCancelled(int finger);
void keyPressed(KeyCode key);
void keyReleased(KeyCode key);
// The frame's size in pixels; reported only when it changes.
void frameResized(int widthPixels, int heightPixels);
// The app's lifecycle is the runtime's to carry out; it reports each change here.
void reportBackground();
void reportForeground();

// One observer at a time, called after the engine has the input; an empty function removes it.
void setObserver(std::function<void(const InputEvent&)> observer);

}  // namespace input

}  // namespace mk
