// SPDX-License-Identifier: MIT
#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Node.h"

namespace mk {

namespace {

// Nodes in drawing order: negative z children, the node, then the rest.
void collectInDrawOrder(Node* node, std::vector<Node*>& out) {
    // Hidden nodes are listed too: their listeners decide for themselves (a button ignores
    // touches while hidden, a plain listener does not).
    const auto& kids = node->getChildren();
    // One index serves both loops, so each child is visited once. The first loop stops at the
    // first child whose z is not negative, which relies on the children being in ascending z: for
    // z of -2, 0 and 3 the output is the -2 subtree, the node, then the 0 and 3 subtrees.
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(kids[i], out);
    out.push_back(node);
    for (; i < kids.size(); ++i) collectInDrawOrder(kids[i], out);
}

// An id that is not in the list leaves it unchanged, so callers need not check first.
void eraseId(std::vector<int>& ids, int id) {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

}  // namespace

// Listeners can outlive the dispatcher when others hold references; removing them here resets
// their registered flag and node pointer.
EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// A listener can be registered once at a time; a second add is ignored until it is removed. The
// node is kept as a bare pointer that isActive follows, so its listeners have to be removed before
// the node is freed.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_)
        return;
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // Later pauses arrive through pauseEventListenersForTarget, so a node that is already paused
    // has to pass its state on here.
    listener->paused_ = node->isPaused();
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_)
        return;
    listener->registered_ = true;
    listener->node_ = nullptr;
    // Priority 0 is stored as 1, so such a listener is asked after the scene graph, in
    // registration order among those given 1.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->paused_ = false;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    const RefPtr<EventListener> keep(listener);  // the list's reference goes with the erase
    listeners_.erase(it);
    listener->registered_ = false;
    // Clearing the node and the claims lets the same object be registered again without answering
    // for touches from its earlier registration.
    listener->node_ = nullptr;
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    // Matches are gathered first because removeEventListener erases from the list being walked.
    std::vector<EventListener*> gone;
    for (EventListener* l : listeners_)
        if (l->node_ == node)
            gone.push_back(l);
    for (auto* l : gone) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node)
            l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node)
            l->paused_ = false;
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back());
    touches_.clear();
}

// Walks in touch order, front first. Fixed-priority listeners have no node to report and are
// passed over, as is a blocker that does not swallow or is inactive.
Node* EventDispatcher::frontmostBlocker() const {
    for (EventListener* l : orderedListeners(EventListener::Type::TouchOneByOne)) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        if (t->blocksAll_ && t->swallow_ && t->node_ && isActive(t))
            return t->node_;
    }
    return nullptr;
}

bool EventDispatcher::isActive(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_ || l->paused_)
        return false;
    // A fixed-priority listener depends on no scene, so it stays active even when no root is set.
    if (!l->node_)
        return true;
    if (!l->node_->isRunning())
        return false;
    // Only listeners of the running scene hear anything.
    const Node* top = l->node_;
    while (top->getParent()) top = top->getParent();
    return top == root_;
}

// Builds the full asking order for one type: negative priorities, scene graph, positive
// priorities. Priorities 5, -1, 2 and -3 give -3, -1, the graph, 2, 5. Inactive listeners are
// included, so callers test isActive themselves.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : listeners_) {
        if (l->getType() != type || l->node_)
            continue;
        (l->fixedPriority_ < 0 ? before : after).push_back(l);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    // The stable sort keeps registration order among equal priorities, whereas listeners sharing a
    // node are asked latest first.
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    if (root_) {
        std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
        for (auto l = listeners_.rbegin(); l != listeners_.rend(); ++l)
            if ((*l)->node_ && (*l)->getType() == type)
                byNode[(*l)->node_].push_back(*l);
        // The walk over the whole scene tree is skipped when no node listens for this type.
        if (!byNode.empty()) {
            std::vector<Node*> order;
            collectInDrawOrder(root_, order);
            // What is drawn last is on top and is asked first; a node's later listener first.
            for (auto n = order.rbegin(); n != order.rend(); ++n)
                if (auto it = byNode.find(*n); it != byNode.end())
                    graph.insert(graph.end(), it->second.begin(), it->second.end());
        }
    }
    std::vector<EventListener*> all;
    all.reserve(before.size() + graph.size() + after.size());
    all.insert(all.end(), before.begin(), before.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    // An id that is already down means its end never came, so the old touch is cancelled and its
    // owners let go before the new one starts.
    if (touches_.count(id))
        touchCancelled(id);
    if (!enabled_)
        return;
    Touch* touch = makeAutoreleased<Touch>(id, location);
    touches_[id] = touch;
    RefPtr<Touch> keepTouch(touch);
    // Callbacks may add or remove listeners, so the loop runs over a retained copy. One removed
    // midway fails isActive and is skipped; one added midway does not hear this touch begin.
    std::vector<RefPtr<EventListener>> order;
    for (auto* l : orderedListeners(EventListener::Type::TouchOneByOne)) order.emplace_back(l);
    for (auto& ref : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
        if (!isActive(l) || !l->onTouchBegan)
            continue;
        RefPtr<Node> keepNode(l->node_);
        Event event(Event::Type::Touch);
        event.setCurrentTarget(l->node_);
        bool claimed = l->onTouchBegan(touch, &event);
        // A listener that removed itself in its callback has had its claims cleared and must not
        // gain a new one.
        if (claimed && l->registered_) {
            l->claimed_.push_back(id);
            if (l->swallow_)
                break;
        }
        if (event.isStopped())
            break;
    }
}

// Shared path for moved, ended and cancelled. Only listeners that claimed the id are called, and
// an unknown id is ignored. A cancelled touch keeps its last location.
void EventDispatcher::finishTouch(int id, Vec2 location, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end())
        return;
    RefPtr<Touch> touch(it->second);
    if (phase != Phase::Cancelled)
        touch->moveTo(location);
    if (phase != Phase::Moved) {
        // Erasing before the callbacks means isTouchDown is already false inside them, and a
        // nested cancelAllTouches does not deliver this touch twice.
        touches_.erase(it);  // `touch` keeps it for this call
    }
    std::vector<RefPtr<EventListener>> order;
    for (auto* l : orderedListeners(EventListener::Type::TouchOneByOne)) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        if (std::find(t->claimed_.begin(), t->claimed_.end(), id) != t->claimed_.end())
            order.emplace_back(l);
    }
    // Listeners no longer in the running scene still lose their claim on an ended touch.
    if (phase != Phase::Moved)
        for (EventListener* l : listeners_)
            if (l->getType() == EventListener::Type::TouchOneByOne &&
                std::find(order.begin(), order.end(), l) == order.end())
                eraseId(static_cast<EventListenerTouchOneByOne*>(l)->claimed_, id);
    for (auto& ref : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
        // The claim goes before the activity check, so a paused owner of touch 7 gets no ended
        // call but does not keep 7 either.
        if (phase != Phase::Moved)
            eraseId(l->claimed_, id);
        if (!isActive(l))
            continue;
        RefPtr<Node> keepNode(l->node_);
        Event event(Event::Type::Touch);
        event.setCurrentTarget(l->node_);
        switch (phase) {
            case Phase::Moved:
                if (l->onTouchMoved)
                    l->onTouchMoved(touch.get(), &event);
                break;
            case Phase::Ended:
                if (l->onTouchEnded)
                    l->onTouchEnded(touch.get(), &event);
                break;
            case Phase::Cancelled:
                if (l->onTouchCancelled)
                    l->onTouchCancelled(touch.get(), &event);
                break;
        }
        if (l->swallow_ || event.isStopped())
            break;
    }
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
    if (!enabled_)
        return;
    finishTouch(id, location, Phase::Moved);
}

void EventDispatcher::touchEnded(int id, Vec2 location) {
    // Input turned off midway through a touch still has to release its owners, so the end becomes
    // a cancel, which does not check enabled_.
    if (!enabled_) {
        touchCancelled(id);
        return;
    }
    finishTouch(id, location, Phase::Ended);
}

void EventDispatcher::touchCancelled(int id) {
    finishTouch(id, {}, Phase::Cancelled);
}

void EventDispatcher::cancelAllTouches() {
    // The ids are copied because each cancel erases from the map.
    std::vector<int> ids;
    for (auto& [id, t] : touches_) ids.push_back(id);
    for (int id : ids) touchCancelled(id);
}

void EventDispatcher::keyPressed(KeyCode key) {
    dispatchKey(key, &EventListenerKeyboard::onKeyPressed);
}

void EventDispatcher::keyReleased(KeyCode key) {
    dispatchKey(key, &EventListenerKeyboard::onKeyReleased);
}

// The handler is a member pointer, so presses and releases share this loop. Keys have no claims: a
// release is offered in order to every active listener, whoever took the press, until one stops
// it.
void EventDispatcher::dispatchKey(KeyCode key, KeyHandler EventListenerKeyboard::*handler) {
    if (!enabled_)
        return;
    std::vector<RefPtr<EventListener>> order;
    for (auto* l : orderedListeners(EventListener::Type::Keyboard)) order.emplace_back(l);
    for (auto& ref : order) {
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        if (!isActive(l) || !(l->*handler))
            continue;
        RefPtr<Node> keepNode(l->node_);
        Event event(Event::Type::Keyboard);
        event.setCurrentTarget(l->node_);
        (l->*handler)(key, &event);
        if (event.isStopped())
            break;
    }
}

}  // namespace mk
