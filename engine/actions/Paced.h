// SPDX-License-Identifier: MIT
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace mk {

// Runs an action at a lower frame rate than the game's: slow ambient motion (a background
// that breathes over seconds, rays that turn once in half a minute) looks the same at a
// dozen or two steps a second, and every frame it holds still is a frame the renderer need
// not draw. The action keeps its timing: each step carries all the time since the last, so
// at every step it stands exactly where it would at the full rate. Steps fall on frames
// whose count is a multiple of a power of two, so paced actions of different rates change
// together and the frames between them stay unchanged.
class Paced : public Action {
public:
    // About `stepsPerSecond` steps a second at the Director's frame rate (never more than
    // one a frame).
    static Paced* create(Action* action, float stepsPerSecond);
    Paced(Action* action, float stepsPerSecond);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return inner_->isDone(); }
    Paced* clone() const override;
    // Frames from one step to the next.
    int framesPerStep() const;

private:
    RefPtr<Action> inner_;
    float stepsPerSecond_;
    double pending_ = 0;
    bool first_ = true;
};

}  // namespace mk
