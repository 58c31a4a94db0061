#pragma once

#include "engine/scene/Scene.h"

namespace mk {

// Replaces the running scene by fading it out to a colour and the new scene in from it, each
// half of `duration`. Touches are held back while it runs. The director shows the incoming
// scene as the running scene when it ends.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::black());
    ~TransitionFade() override;

    bool initWith(float duration, Scene* scene, const Color3B& color);
    std::string typeName() const override { return "TransitionFade"; }

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    // Called by the director when it starts the transition from `outgoing`.
    void start(Scene* outgoing);
    // Advances by a frame; returns true when the new scene should take over.
    bool advance(float dt);
    // Which scene to show now and the cover's opacity.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               const Tint& inherited) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    Scene* inScene_ = nullptr;   // retained
    Scene* outScene_ = nullptr;  // retained
    float duration_ = 0;
    double elapsed_ = 0;
    Color3B color_;
    bool finished_ = false;
};

}  // namespace mk
