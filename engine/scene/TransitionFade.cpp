// SPDX-License-Identifier: MIT
#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace mk {

// Shows the old scene, then the new one, under a quad of the given colour that is opaque at the
// midpoint; visit() works out both from elapsed_.
TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene)
        return nullptr;
    return createNodeWith<TransitionFade>(&TransitionFade::initWith, duration, scene, color);
}

bool TransitionFade::initWith(float duration, Scene* scene, const Color3B& color) {
    if (!initWithScene(duration, scene))
        return false;
    color_ = color;
    return true;
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                           const Tint& inherited) {
    double half = duration_ / 2;
    // A zero duration makes t and half both 0, which selects the new scene without cover.
    double t = duration_ > 0 ? elapsed_ : duration_;
    Scene* shown = t < half ? outScene_ : inScene_;
    // With a duration of 2, cover is 0.5 at t = 0.5, 1 at t = 1 and 0.5 again at t = 1.5.
    double cover = half > 0 ? (t < half ? t / half : 1.0 - (t - half) / half) : 0.0;
    cover = std::clamp(cover, 0.0, 1.0);
    if (shown)
        shown->visit(renderer, parentToWorld, inherited);
    auto alpha = static_cast<std::uint8_t>(cover * 255.0 + 0.5);
    if (alpha > 0) {
        Size s = getContentSize();
        renderer.drawQuad(nullptr, Rect(), Rect(0, 0, s.width, s.height), parentToWorld,
                          Color4B(color_, alpha));
    }
}

}  // namespace mk
