// SPDX-License-Identifier: MIT
#include "engine/scene/TransitionCrossFade.h"

#include <cmath>
#include <cstdint>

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
    // progress() is clamped to 0..1, so the result fits a byte; halfway, 127.5 rounds to 128.
    return static_cast<std::uint8_t>(std::lround(progress() * 255.0));
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                                const Tint& inherited) {
    std::uint8_t opacity = incomingOpacity();
    Director* director = Director::getInstance();
    // The whole screen, bands of a narrow one included.
    const Rect screen = director->getScreenRect();
    const AffineTransform toScreen = AffineTransform::translation(-screen.minX(), -screen.minY());
    const Color4B clear = director->getClearColor();
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(f * 255.0f)); };
    // Kept by the renderer from frame to frame, each scene's picture is drawn again only where
    // it changed, and the frame only lays one over the other.
    const auto outKey = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)) * 2;
    const std::uint64_t inKey = outKey + 1;
    auto drawIn = [&] { inScene_->visit(renderer, toScreen, Tint{}); };
    if (opacity == 0 && inScene_ && outScene_) {
        // The new scene is made ready unseen on the first frame, so that the first frame that
        // shows it does not draw all of it besides the old one.
        outScene_->visit(renderer, parentToWorld, inherited);
        renderer.drawKeptPicture(inKey, screen.size, clear, drawIn, screen, parentToWorld,
                                 Color4B(0, 0, 0, 0));
        return;
    }
    if (opacity < 255 && outScene_) {
        // Drawn into a picture of its own only where that gives the same pixels as drawing it
        // straight onto the frame (the director's frame, not a render texture's).
        const bool asPicture = opacity > 0 && inScene_ && parentToWorld == toScreen &&
                               inherited.r == 1 && inherited.g == 1 && inherited.b == 1 &&
                               inherited.a == 1;
        if (!asPicture ||
            !renderer.drawKeptPicture(
                outKey, screen.size, clear, [&] { outScene_->visit(renderer, toScreen, Tint{}); },
                screen, parentToWorld, Color4B(255, 255, 255, 255)))
            outScene_->visit(renderer, parentToWorld, inherited);
    }
    if (opacity == 0 || !inScene_)
        return;
    if (opacity == 255) {
        inScene_->visit(renderer, parentToWorld, inherited);
        return;
    }
    Color4B tint(byte(inherited.r), byte(inherited.g), byte(inherited.b),
                 byte(inherited.a * opacity / 255.0f));
    if (renderer.drawKeptPicture(inKey, screen.size, clear, drawIn, screen, parentToWorld, tint))
        return;

    const Size size = screen.size;
    renderer.beginOffscreen(size, clear);
    drawIn();
    Image image = renderer.endOffscreen();
    if (image.empty())
        return;
    float pointsPerPixel = size.height / static_cast<float>(image.height);
    picture_ = std::make_shared<Texture>(std::move(image), std::string(), pointsPerPixel);
    renderer.drawQuad(picture_.get(),
                      Rect(0, 0, static_cast<float>(picture_->pixelWidth()),
                           static_cast<float>(picture_->pixelHeight())),
                      screen, parentToWorld, tint);
}

}  // namespace mk
