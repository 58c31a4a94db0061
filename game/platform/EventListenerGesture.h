// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/EventListener.h"
#include "game/platform/SwipeDirection.h"

namespace mk {
class Sprite;
}

// Recognises tap, long tap and a four-way swipe for one finger on one sprite. Register it with
// scene-graph priority on the target sprite after assigning the callbacks; each touch reports
// at most one gesture (a long tap also reports its end).
class EventListenerGesture : public mk::EventListenerTouchOneByOne {
public:
    static EventListenerGesture* create();
    EventListenerGesture();
    ~EventListenerGesture() override;

    // Installs the four touch handlers.
    bool init();
    // True once the touch-began handler is installed.
    bool checkAvailable() const;
    // A new autoreleased listener with the four gesture callbacks and both thresholds; the
    // target sprite and any touch in progress stay with this one.
    EventListenerGesture* clone() const;

    // Refuse values <= 0 (return false and keep the previous threshold).
    bool setLongTapThreshouldSeconds(const float& seconds);
    bool setSwipeThreshouldDistance(const float& distance);
    float getLongTapThreshouldSeconds() const { return longTapThreshold_; }
    float getSwipeThreshouldDistance() const { return swipeThreshold_; }

    // Not retained. When set, only touches that begin strictly inside it are claimed.
    virtual mk::Sprite* getTargetSprite() const { return target_; }
    virtual void setTargetSprite(mk::Sprite* sprite) { target_ = sprite; }

    std::function<void(mk::Vec2)> onTap;
    std::function<void(mk::Vec2)> onLongTapBegan;
    std::function<void(mk::Vec2)> onLongTapEnded;
    std::function<void(SwipeDirection)> onSwipe;

private:
    enum State { kTracking = 0, kLongTap = 2, kSwiped = 3 };

    bool touchBegan(mk::Touch* touch, mk::Event* event);
    void touchMoved(mk::Touch* touch, mk::Event* event);
    void touchEnded(mk::Touch* touch, mk::Event* event);
    void touchCancelled(mk::Touch* touch, mk::Event* event);
    void holdTick(float dt);
    void startHoldTimer();
    void stopHoldTimer();
    void finishTouch();

    mk::Sprite* target_ = nullptr;
    float longTapThreshold_ = 0.1f;
    float swipeThreshold_ = 10.0f;
    std::int64_t touchStartNanos_ = 0;
    mk::Vec2 startLocation_;
    mk::Vec2 currentLocation_;
    int state_ = kTracking;
    bool tracking_ = false;
    std::string timerKey_;
};
