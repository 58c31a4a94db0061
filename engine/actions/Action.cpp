// SPDX-License-Identifier: MIT
#include "engine/actions/Action.h"

#include <algorithm>

namespace mk {

// Tracks elapsed time for interval actions and hands progress to update, while instant actions
// finish on their first step; starting resets this state, so an action can run again.
void Action::startWithTarget(Node* target) {
    target_ = target;
    running_ = true;
}

void Action::stop() {
    running_ = false;
    target_ = nullptr;
}

void ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(0.0f, duration);
    elapsed_ = 0;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstStep_ = true;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    firstStep_ = false;
    double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
    // Uses the same slack as isDone, so the last update gets exactly 1.
    if (elapsed_ + kTimeEpsilon >= duration_)
        t = 1.0;
    update(static_cast<float>(t));
}

bool ActionInterval::isDone() const {
    // A zero duration still needs one step, so its update(1) is not missed.
    return !firstStep_ && elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    done_ = true;
    update(1);
}

}  // namespace mk
