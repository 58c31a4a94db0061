// SPDX-License-Identifier: MIT
#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/TransitionScene.h"

namespace mk {

// Replaces the running scene by showing the new scene over it with an opacity that rises
// from transparent to opaque over `duration`; both scenes move meanwhile.
//
// Opacity does not carry down through a scene's nodes, and tinting each node would show the
// overlaps inside the new scene. So the new scene is drawn once a frame into an off-screen
// picture of the screen, cleared like the screen, and that picture is laid over the old scene
// as one quad. At the start and at the end only one scene is drawn, without the extra pass.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    bool initWith(float duration, Scene* scene);
    std::string typeName() const override { return "TransitionCrossFade"; }

    // The new scene's opacity now, 0 to 255.
    std::uint8_t incomingOpacity() const;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               const Tint& inherited) override;

private:
    // The last picture of the new scene; a renderer may still draw from it until its frame
    // ends, so it lives until the next one replaces it.
    TexturePtr picture_;
};

}  // namespace mk
