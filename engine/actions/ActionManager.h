// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/PerTarget.h"

namespace mk {

class Node;

// Runs the actions of every node. Targets and actions are retained while they have work, and
// around each step, so an action that removes its own node finishes its step safely.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAll();

    // Steps every running action of every unpaused target. Actions started during this call
    // take their first step in the next one.
    void update(float dt);
    // True while an action of a target that is not paused has time left.
    bool hasRunningActions() const;
    int actionCount() const;

private:
    struct Entry {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // empty where removed during an update
        std::vector<std::uint64_t> addedIn;
        bool paused = false;
    };
    void compact();

    PerTarget<Entry> entries_;
    std::uint64_t serial_ = 0;
    bool updating_ = false;
};

}  // namespace mk
