// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/testing/ScriptRunner.h"

namespace mk::sdl {

class Lifecycle;

// Headless frames are drawn only when a shot asks for one (through captureWith), so game time
// runs as fast as the machine allows; render textures that game code fills and reads still
// draw for real.
class OffscreenOnlyRenderer : public Renderer {
public:
    explicit OffscreenOnlyRenderer(Renderer& real) : real_(real) {}
    bool keepsFrames() const override { return false; }
    void beginFrame(Size, Color4B) override {}
    void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                  const AffineTransform& toWorld, Color4B color) override {
        if (depth_ > 0)
            real_.drawQuad(texture, srcPixels, dest, toWorld, color);
    }
    void endFrame() override {}
    Image readPixels() override { return depth_ > 0 ? real_.readPixels() : Image{}; }
    void beginOffscreen(Size sizePoints, Color4B clear) override {
        ++depth_;
        real_.beginOffscreen(sizePoints, clear);
    }
    Image endOffscreen() override {
        if (depth_ == 0)
            return {};
        --depth_;
        return real_.endOffscreen();
    }

private:
    Renderer& real_;
    int depth_ = 0;
};

// The running scene drawn into `renderer` now, as a picture; the director's own renderer is
// put back afterwards.
Image captureWith(Renderer& renderer);

// What a script reaches of a desktop run: the app's lifecycle through `lifecycle`, so that a
// script's background and the window's count as one, and shots made by `capture`.
ScriptRunner::Hooks scriptHooks(Lifecycle& lifecycle, std::function<Image()> capture);

}  // namespace mk::sdl
