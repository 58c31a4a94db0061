// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/TransitionScene.h"

namespace mk {

// Replaces the running scene by fading it out to a colour and the new scene in from it, each
// half of `duration`.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::black());

    bool initWith(float duration, Scene* scene, const Color3B& color);
    std::string typeName() const override { return "TransitionFade"; }

    // Which scene to show now and the cover's opacity.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               const Tint& inherited) override;

private:
    Color3B color_;
};

}  // namespace mk
