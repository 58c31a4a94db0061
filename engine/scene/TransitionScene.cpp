// SPDX-License-Identifier: MIT
#include "engine/scene/TransitionScene.h"

#include <algorithm>

namespace mk {

// Times the change from one scene to another and passes lifecycle calls on to the scenes involved.
// A subclass sets the incoming scene through initWithScene, start then sets the outgoing one and
// rewinds the clock, and advance adds frame time until the duration is reached.
bool TransitionScene::initWithScene(float duration, Scene* scene) {
    if (!Scene::init() || !scene)
        return false;
    inScene_ = scene;
    duration_ = std::max(0.0f, duration);
    return true;
}

double TransitionScene::progress() const {
    if (duration_ <= 0)
        return 1.0;
    return std::clamp(elapsed_ / duration_, 0.0, 1.0);
}

void TransitionScene::start(Scene* outgoing) {
    outScene_ = outgoing;
    elapsed_ = 0;
    finished_ = false;
}

bool TransitionScene::advance(float dt) {
    if (finished_)
        return true;
    elapsed_ += dt;
    // The margin absorbs rounding in the summed frame times, so 45 frames of 1/45 s do end a
    // one-second transition.
    if (elapsed_ + 1e-6 >= duration_)
        finished_ = true;
    return finished_;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (outScene_)
        outScene_->onExitTransitionDidStart();
    if (inScene_ && !inScene_->isRunning())
        inScene_->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (outScene_ && outScene_->isRunning())
        outScene_->onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (outScene_)
        outScene_->cleanup();
}

}  // namespace mk
