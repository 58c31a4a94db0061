// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Scene.h"

namespace mk {

// What every scene transition shares with the director: it holds the incoming scene and, once
// started, the outgoing one; both run while it does. The director starts it from the running
// scene, advances it each frame, holds touches back while it runs and, when it has run its
// time (or another scene replaces it), shows the incoming scene as the running scene.
// Subclasses only decide how the two scenes are drawn.
class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    // Called by the director when it starts the transition from `outgoing`.
    void start(Scene* outgoing);
    // Advances by a frame; returns true when the new scene should take over.
    bool advance(float dt);
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    bool initWithScene(float duration, Scene* scene);
    // Share of the duration run so far, 0 to 1; a transition without duration is complete.
    double progress() const;

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0;
    double elapsed_ = 0;
    bool finished_ = false;
};

}  // namespace mk
