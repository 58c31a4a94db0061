// SPDX-License-Identifier: MIT
#include "engine/actions/Paced.h"

#include <cstdint>

#include "engine/core/Director.h"

namespace mk {

// Gathers frame time in pending_ and passes it to the inner action in one step on chosen frames.
// startWithTarget must come first, as it resets that time and starts the inner action.
Paced* Paced::create(Action* action, float stepsPerSecond) {
    if (!action)
        return nullptr;
    return makeAutoreleased<Paced>(action, stepsPerSecond);
}

Paced::Paced(Action* action, float stepsPerSecond)
    : inner_(action), stepsPerSecond_(stepsPerSecond) {}

int Paced::framesPerStep() const {
    const double interval = Director::getInstance()->getAnimationInterval();
    if (!(interval > 0) || !(stepsPerSecond_ > 0))
        return 1;
    const double frames = 1 / (interval * stepsPerSecond_);
    // At 60 frames and 12 steps a second, frames is 5, so every goes 1, 2, 4 and stops: 15 real
    // steps. The 1e-6 absorbs rounding just below a power of two.
    int every = 1;
    while (every * 2 <= frames + 1e-6 && every < 64) every *= 2;
    return every;
}

void Paced::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    pending_ = 0;
    first_ = true;
    inner_->startWithTarget(target);
}

void Paced::step(float dt) {
    // Keeps this object alive if the inner step drops the last outside reference to it.
    RefPtr<Action> self(this);
    pending_ += dt;
    // The first step is taken at once, so the action starts where it would at the full rate.
    const auto every = static_cast<std::uint64_t>(framesPerStep());
    if (!first_ && Director::getInstance()->getTotalFrames() % every != 0)
        return;
    first_ = false;
    const double carried = pending_;
    pending_ = 0;
    inner_->step(static_cast<float>(carried));
}

void Paced::stop() {
    if (inner_->isRunning())
        inner_->stop();
    Action::stop();
}

Paced* Paced::clone() const {
    return create(inner_->clone(), stepsPerSecond_);
}

}  // namespace mk
