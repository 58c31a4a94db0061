// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/KeyCode.h"

namespace mk {

class Node;

// One finger on the screen, in design points.
class Touch : public Ref {
public:
    Touch(int id, Vec2 location) : id_(id), start_(location), previous_(location), now_(location) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return now_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return now_ - previous_; }
    void moveTo(Vec2 location) {
        previous_ = now_;
        now_ = location;
    }

private:
    int id_;
    Vec2 start_, previous_, now_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // The node whose listener is being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return target_; }
    void setCurrentTarget(Node* target) { target_ = target; }
    // Asks no further listeners.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    Node* target_ = nullptr;
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };
    Type getType() const { return type_; }
    // A disabled listener sees no events.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Set by the dispatcher when the listener's node pauses.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;  // scene-graph target, not retained
    int fixedPriority_ = 0;
};

// A listener that claims single touches: returning true from onTouchBegan makes it the owner
// of that touch, so moved, ended and cancelled go to it; a swallowing owner hides the touch
// from every listener below it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    // Claims and swallows every touch, wherever it lands (an overlay's touch blocker): what is
    // drawn below its node is out of reach, for the keyboard focus as for fingers.
    void setBlocksEverythingBelow(bool blocks) { blocksAll_ = blocks; }
    bool blocksEverythingBelow() const { return blocksAll_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Touches this listener owns (ids).
    const std::vector<int>& claimedTouches() const { return claimed_; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    bool blocksAll_ = false;
    std::vector<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

}  // namespace mk
