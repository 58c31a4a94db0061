// SPDX-License-Identifier: MIT
#include "engine/core/PlatformInput.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace mk::input {

namespace {

// Passes platform input to the engine, then reports it to a single observer. Touches go to the
// director's event dispatcher, keys to the director itself and frame sizes to setFrameSize;
// background and foreground changes go to the observer only. A report is an InputEvent whose
// unused fields keep their defaults. The observer lives in one static function object that
// setObserver replaces.
std::function<void(const InputEvent&)>& observer() {
    static std::function<void(const InputEvent&)> fn;
    return fn;
}

void report(InputEvent e) {
    // Calling an empty std::function throws, so with no observer set the event is dropped.
    if (observer())
        observer()(e);
}

InputEvent touch(InputEvent::Kind kind, int finger, Vec2 location) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.location = location;
    return e;
}

InputEvent keyEvent(InputEvent::Kind kind, KeyCode key) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    return e;
}

}  // namespace

void touchBegan(int finger, Vec2 location) {
    // A screen still waiting for its pictures takes no touch: its buttons are not there yet.
    if (Director::getInstance()->isWaitingForPictures())
        return;
    Director::getInstance()->platformTouched();
    Director::getInstance()->getEventDispatcher()->touchBegan(finger, location);
    report(touch(InputEvent::Kind::TouchDown, finger, location));
}

void touchMoved(int finger, Vec2 location) {
    Director::getInstance()->getEventDispatcher()->touchMoved(finger, location);
    report(touch(InputEvent::Kind::TouchMove, finger, location));
}

// Not held back by the wait for pictures, unlike touchBegan, so a finger already down when the
// wait begins still gets its end.
void touchEnded(int finger, Vec2 location) {
    Director::getInstance()->getEventDispatcher()->touchEnded(finger, location);
    report(touch(InputEvent::Kind::TouchUp, finger, location));
}

void touchCancelled(int finger) {
    Director::getInstance()->getEventDispatcher()->touchCancelled(finger);
    report(touch(InputEvent::Kind::TouchCancel, finger, {}));
}

void keyPressed(KeyCode key) {
    if (Director::getInstance()->isWaitingForPictures())
        return;
    Director::getInstance()->keyPressed(key);
    report(keyEvent(InputEvent::Kind::KeyPress, key));
}

// Passed on even during the wait, so a key pressed before it is still released. A press during the
// wait is neither acted on nor reported.
void keyReleased(KeyCode key) {
    Director::getInstance()->keyReleased(key);
    report(keyEvent(InputEvent::Kind::KeyRelease, key));
}

void frameResized(int widthPixels, int heightPixels) {
    Director* director = Director::getInstance();
    // Read before setFrameSize replaces it. The new size is set in either case, but going from 800
    // by 600 to 800 by 600 reports nothing.
    const Size before = director->getFrameSize();
    director->setFrameSize(static_cast<float>(widthPixels), static_cast<float>(heightPixels));
    if (before.width == static_cast<float>(widthPixels) &&
        before.height == static_cast<float>(heightPixels))
        return;
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    e.widthPixels = widthPixels;
    e.heightPixels = heightPixels;
    report(e);
}

void reportBackground() {
    InputEvent e;
    e.kind = InputEvent::Kind::Background;
    report(e);
}

void reportForeground() {
    InputEvent e;
    e.kind = InputEvent::Kind::Foreground;
    report(e);
}

void setObserver(std::function<void(const InputEvent&)> fn) {
    observer() = std::move(fn);
}

}  // namespace mk::input
