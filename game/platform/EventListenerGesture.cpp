// SPDX-License-Identifier: MIT
#include "game/platform/EventListenerGesture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Seams.h"
#include "engine/scene/Sprite.h"

namespace {
// Turns one finger's touch into at most one gesture. touchBegan claims the touch and starts a
// repeating timer; from then on state_ leaves kTracking once, either in holdTick when the finger
// has stayed down long enough or in touchMoved when it has gone far enough, and whichever comes
// first shuts out the other. touchEnded picks its callback from that state, while a cancelled
// touch runs none. Both finish in finishTouch, which must run before another touch can be claimed.
constexpr float kHoldTickSeconds = 0.05f;
}  // namespace

EventListenerGesture* EventListenerGesture::create() {
    auto* listener = new EventListenerGesture();
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

EventListenerGesture::EventListenerGesture() {
    // The timer is scheduled with a null target, so the key has to tell listeners apart; the
    // object's address is unique among those alive.
    char key[64];
    std::snprintf(key, sizeof key, "EventListenerGesture.hold.%p", static_cast<void*>(this));
    timerKey_ = key;
}

EventListenerGesture::~EventListenerGesture() {
    // The timer's function holds a bare `this`, so it must not outlive the listener.
    stopHoldTimer();
}

bool EventListenerGesture::init() {
    onTouchBegan = [this](mk::Touch* t, mk::Event* e) { return touchBegan(t, e); };
    onTouchMoved = [this](mk::Touch* t, mk::Event* e) { touchMoved(t, e); };
    onTouchEnded = [this](mk::Touch* t, mk::Event* e) { touchEnded(t, e); };
    onTouchCancelled = [this](mk::Touch* t, mk::Event* e) { touchCancelled(t, e); };
    return true;
}

bool EventListenerGesture::checkAvailable() const {
    return static_cast<bool>(onTouchBegan);
}

EventListenerGesture* EventListenerGesture::clone() const {
    // The touch handlers capture `this`, so the copy gets its own from create() and they are not
    // copied below.
    auto* copy = create();
    if (!copy)
        return nullptr;
    copy->onTap = onTap;
    copy->onLongTapBegan = onLongTapBegan;
    copy->onLongTapEnded = onLongTapEnded;
    copy->onSwipe = onSwipe;
    copy->longTapThreshold_ = longTapThreshold_;
    copy->swipeThreshold_ = swipeThreshold_;
    return copy;
}

bool EventListenerGesture::setLongTapThreshouldSeconds(const float& seconds) {
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0))
        return false;
    longTapThreshold_ = seconds;
    return true;
}

bool EventListenerGesture::setSwipeThreshouldDistance(const float& distance) {
    if (!(distance > 0))
        return false;
    swipeThreshold_ = distance;
    return true;
}

bool EventListenerGesture::touchBegan(mk::Touch* touch, mk::Event*) {
    // A second finger is turned away until the first ends or is cancelled, even after its gesture
    // has been reported.
    if (tracking_)
        return false;
    const mk::Vec2 p = touch->getLocation();
    if (target_) {
        // The unscaled content box around the position, which is in the parent's space: the
        // touch goes there too, since the owners' sprites sit in the centred design column
        // (or in a sheet that slides), not in a layer at the screen's origin.
        const mk::Node* parent = target_->getParent();
        const mk::Vec2 t = parent ? parent->convertToNodeSpace(p) : p;
        const mk::Vec2 pos = target_->getPosition();
        const mk::Vec2 anchor = target_->getAnchorPoint();
        const mk::Size size = target_->getContentSize();
        // With x 100, anchor 0.5 and width 40 the box spans 80 to 120; a touch at exactly 80 is
        // outside.
        const float left = pos.x - anchor.x * size.width;
        const float bottom = pos.y - anchor.y * size.height;
        const bool inside =
            left < t.x && t.x < left + size.width && bottom < t.y && t.y < bottom + size.height;
        if (!inside)
            return false;
    }
    tracking_ = true;
    state_ = kTracking;
    touchStartNanos_ = mk::seams().clockNanos();
    startLocation_ = currentLocation_ = p;
    startHoldTimer();
    return true;
}

void EventListenerGesture::holdTick(float) {
    // After a swipe or a long tap, the next tick removes the timer.
    if (state_ != kTracking) {
        stopHoldTimer();
        return;
    }
    // Measured by the clock rather than by summing ticks; the tick length only limits how promptly
    // the threshold is noticed.
    const double elapsed = static_cast<double>(mk::seams().clockNanos() - touchStartNanos_) / 1e9;
    if (elapsed > longTapThreshold_) {
        state_ = kLongTap;
        if (onLongTapBegan) {
            // The callback may unregister this listener; keep it alive until we return.
            const mk::RefPtr<EventListenerGesture> keep(this);
            onLongTapBegan(currentLocation_);
        }
    }
}

void EventListenerGesture::touchMoved(mk::Touch* touch, mk::Event*) {
    // Once a gesture is decided, further moves neither change it nor update currentLocation_.
    if (state_ != kTracking)
        return;
    currentLocation_ = touch->getLocation();
    const float dx = currentLocation_.x - startLocation_.x;
    const float dy = currentLocation_.y - startLocation_.y;
    // Truncated first: a move of 40.9 points counts as 40.
    const long a = std::labs(static_cast<long>(dx));
    const long b = std::labs(static_cast<long>(dy));
    long distance;
    SwipeDirection direction;
    if (a < b) {
        distance = b;
        direction = dy >= 0 ? SwipeDirection::Up : SwipeDirection::Down;
    } else {
        // An exact diagonal goes to left/right.
        distance = a;
        direction = dx >= 0 ? SwipeDirection::Right : SwipeDirection::Left;
    }
    // At the default threshold of 10, a move of 10.9 counts as 10 and is not enough; 11 is.
    if (static_cast<float>(distance) > swipeThreshold_) {
        state_ = kSwiped;
        if (onSwipe)
            onSwipe(direction);
    }
}

void EventListenerGesture::touchEnded(mk::Touch* touch, mk::Event*) {
    const mk::RefPtr<EventListenerGesture> keep(this);  // a callback may unregister it
    const mk::Vec2 delta = touch->getDelta();
    // These callbacks receive the touch's delta, whereas onLongTapBegan receives a location. After
    // a swipe neither runs.
    if (state_ == kTracking && onTap)
        onTap(delta);
    else if (state_ == kLongTap && onLongTapEnded)
        onLongTapEnded(delta);
    // Comes after the callbacks because it resets the state that chose between them.
    finishTouch();
}

void EventListenerGesture::touchCancelled(mk::Touch*, mk::Event*) {
    finishTouch();
}

void EventListenerGesture::finishTouch() {
    stopHoldTimer();
    state_ = kTracking;
    tracking_ = false;
}

void EventListenerGesture::startHoldTimer() {
    mk::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { holdTick(dt); }, nullptr, kHoldTickSeconds, false, timerKey_);
}

void EventListenerGesture::stopHoldTimer() {
    mk::Director::getInstance()->getScheduler()->unschedule(timerKey_, nullptr);
}
