// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/EventListener.h"

namespace mk {

class Node;
class Scene;

// Delivers touches and keys to listeners. Scene-graph listeners belong to a node and are
// asked in the reverse of drawing order, so what is drawn on top is asked first; they hear
// nothing while their node is outside the running scene or paused. Fixed-priority listeners
// are asked before them (priority < 0) or after them (priority > 0), lowest first.
class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    // Turns all dispatching off (the director does so during transitions).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Input from the platform or the harness; locations in design points.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id);
    // Cancels every touch in progress (on scene changes and when the app goes away).
    void cancelAllTouches();
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // The scene whose nodes' listeners are asked (the director's running scene).
    void setRoot(Node* root) { root_ = root; }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // The node of the frontmost active listener that blocks everything below it, or none.
    Node* frontmostBlocker() const;
    bool isTouchDown(int id) const { return touches_.count(id) != 0; }

private:
    using KeyHandler = std::function<void(KeyCode, Event*)>;
    // Asks the keyboard listeners in order, front first, through one of their two handlers.
    void dispatchKey(KeyCode key, KeyHandler EventListenerKeyboard::*handler);
    enum class Phase { Moved, Ended, Cancelled };
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    bool isActive(const EventListener* listener) const;
    void finishTouch(int id, Vec2 location, Phase phase);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, RefPtr<Touch>> touches_;
    Node* root_ = nullptr;
    bool enabled_ = true;
};

}  // namespace mk
