// SPDX-License-Identifier: MIT
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Node.h"

namespace mk {

namespace {

// Empties the slot before the stop, so that a stop which reaches this manager again (a node
// freed, its actions removed) finds the action gone.
void stopIn(RefPtr<Action>& slot) {
    // This reference keeps the action alive until stop returns, even when the slot held the last
    // one.
    const RefPtr<Action> held = std::move(slot);
    if (held->isRunning())
        held->stop();
}

void stopEach(std::vector<RefPtr<Action>>& actions) {
    for (auto& a : actions)
        if (a)
            stopIn(a);
}

}  // namespace

ActionManager::~ActionManager() {
    removeAll();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target)
        return;
    // Running an action again restarts it; it runs on one target at a time.
    if (action->isRunning())
        removeAction(action);
    Entry* e = entries_.find(target);
    // The paused flag counts only for a new entry; a target already listed keeps its own pause
    // state.
    if (!e)
        e = entries_.add(target, paused);
    e->actions.emplace_back(action);
    // An action added mid-update waits for the next pass: stamped 7 during pass 7, it first steps
    // in pass 8. Outside an update, 0 lets the next pass step it.
    e->addedIn.push_back(updating_ ? serial_ : 0);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    for (Entry* e : entries_) {
        for (auto& a : e->actions) {
            if (a != action)
                continue;
            stopIn(a);
            // During an update the empty slot stays, since update is walking these vectors by
            // index; its closing compact sweeps it.
            if (!updating_)
                compact();
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = entries_.find(target);
    if (!e)
        return;
    stopEach(e->actions);
    if (!updating_)
        compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = entries_.find(target);
    if (!e)
        return;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) {
            // Only the first match goes, and the return is needed because removeAction may
            // compact, moving slots or deleting this entry under the loop.
            removeAction(a);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Entry* e = entries_.find(target);
    if (!e)
        return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag)
            return a;
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = entries_.find(target);
    if (!e)
        return 0;
    return static_cast<int>(
        std::count_if(e->actions.begin(), e->actions.end(),
                      [](const RefPtr<Action>& a) { return a.get() != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    entries_.setPaused(target, true);
}

void ActionManager::resumeTarget(Node* target) {
    entries_.setPaused(target, false);
}

void ActionManager::removeAll() {
    std::vector<Entry*> all;
    // Detaching the list first means calls that come back through a stop or a freed target find no
    // entries.
    all.swap(entries_);
    for (Entry* e : all) {
        stopEach(e->actions);
        e->actions.clear();
        const RefPtr<Node> target = std::move(e->target);
        delete e;
    }
}

void ActionManager::compact() {
    std::vector<Entry*> keep;
    std::vector<RefPtr<Node>> done;
    for (Entry* e : entries_) {
        std::size_t w = 0;
        // Closes gaps in order and keeps each stamp beside its action: slots A, empty, B become A,
        // B with w at 2. An entry left with w at 0 is dropped.
        for (std::size_t r = 0; r < e->actions.size(); ++r) {
            if (!e->actions[r])
                continue;
            e->actions[w] = std::move(e->actions[r]);
            e->addedIn[w] = e->addedIn[r];
            ++w;
        }
        e->actions.resize(w);
        e->addedIn.resize(w);
        if (w == 0) {
            done.push_back(std::move(e->target));
            delete e;
        } else {
            keep.push_back(e);
        }
    }
    entries_.swap(keep);
    // Released last: freeing a target may remove actions of its children from this manager.
    done.clear();
}

void ActionManager::update(float dt) {
    ++serial_;
    updating_ = true;
    // New entries may be appended while stepping; index so that they are seen but skipped.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i];
        if (e->paused)
            continue;
        RefPtr<Node> keepTarget(e->target);
        for (std::size_t k = 0; k < e->actions.size(); ++k) {
            Action* a = e->actions[k];
            if (!a || e->addedIn[k] == serial_)
                continue;
            // A step may remove its own action; this reference keeps the object alive until the
            // step returns.
            RefPtr<Action> keep(a);
            a->step(dt);
            // A slot emptied during the step means the action was already removed and stopped, so
            // it is not finished a second time.
            if (e->actions[k] == a && a->isDone()) {
                e->actions[k] = nullptr;  // `keep` holds it through the stop
                if (a->isRunning())
                    a->stop();
            }
            // A step that pauses its own target holds back the target's remaining actions at once.
            if (e->paused)
                break;
        }
    }
    // Cleared before compact, so removals set off by freed targets are swept at once.
    updating_ = false;
    compact();
}

int ActionManager::actionCount() const {
    int n = 0;
    for (const Entry* e : entries_) n += getNumberOfRunningActionsInTarget(e->target);
    return n;
}

}  // namespace mk
