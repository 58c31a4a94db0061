// SPDX-License-Identifier: MIT
#pragma once

#include "engine/base/Ref.h"

namespace mk {

class Node;

// Times are compared with this slack so that sums of frame deltas land on the frame where a
// duration ends instead of one frame later.
inline constexpr double kTimeEpsilon = 1e-6;

// Something that changes a node over time. An action runs on one target at a time; running it
// again (on the same or another node) restarts it. Actions are reference counted like nodes:
// runAction takes a reference, a finished or stopped action gives it up.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is stopped; the target is no longer touched.
    virtual void stop();
    // Advances by `dt` seconds of game time.
    virtual void step(float dt) = 0;
    // Applies progress `t` (0..1, may overshoot with easing).
    virtual void update(float /*t*/) {}
    virtual bool isDone() const = 0;
    // A fresh copy that has not started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    bool isRunning() const { return running_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
    bool running_ = false;
};

// An action with a known duration.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// Runs over its duration: update(t) with t = elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    void initWithDuration(float duration);
    double elapsed_ = 0;
    bool firstStep_ = true;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

}  // namespace mk
