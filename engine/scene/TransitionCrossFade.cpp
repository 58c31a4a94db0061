// SPDX-License-Identifier: MIT
#include "engine/scene/TransitionCrossFade.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace mk {

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    if (!scene)
        return nullptr;
    return createNodeWith<TransitionCrossFade>(&TransitionCrossFade::initWith, duration, scene);
}

bool TransitionCrossFade::initWith(float duration, Scene* scene) {
    return initWithScene(duration, scene);
}

std::uint8_t TransitionCrossFade::incomingOpacity() const {
    return static_cast<std::uint8_t>(std::lround(progress() * 255.0));
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                                const Tint& inherited) {
    std::uint8_t opacity = incomingOpacity();
    if (opacity < 255 && outScene_)
        outScene_->visit(renderer, parentToWorld, inherited);
    if (opacity == 0 || !inScene_)
        return;
    if (opacity == 255) {
        inScene_->visit(renderer, parentToWorld, inherited);
        return;
    }

    Director* director = Director::getInstance();
    // The whole screen, bands of a narrow one included.
    const Rect screen = director->getScreenRect();
    const Size size = screen.size;
    renderer.beginOffscreen(size, director->getClearColor());
    inScene_->visit(renderer, AffineTransform::translation(-screen.minX(), -screen.minY()), Tint{});
    Image image = renderer.endOffscreen();
    if (image.empty())
        return;
    float pointsPerPixel = size.height / static_cast<float>(image.height);
    picture_ = std::make_shared<Texture>(std::move(image), std::string(), pointsPerPixel);

    auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(f * 255.0f)); };
    Color4B tint(byte(inherited.r), byte(inherited.g), byte(inherited.b),
                 byte(inherited.a * opacity / 255.0f));
    renderer.drawQuad(picture_.get(),
                      Rect(0, 0, static_cast<float>(picture_->pixelWidth()),
                           static_cast<float>(picture_->pixelHeight())),
                      screen, parentToWorld, tint);
}

}  // namespace mk
