// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace mk {

// A renderer that only remembers what it was asked to draw, for tests.
class RecordingRenderer : public Renderer {
public:
    struct Quad {
        const Texture* texture = nullptr;
        std::string texturePath;
        Rect srcPixels;
        Rect dest;
        Rect world;  // dest through the transform, as a bounding rectangle
        Color4B color;
    };

    void beginFrame(Size visibleSize, Color4B clear) override;
    void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                  const AffineTransform& toWorld, Color4B color) override;
    void endFrame() override { ++framesEnded; }
    Image readPixels() override;
    void beginOffscreen(Size sizePoints, Color4B clear) override;
    Image endOffscreen() override;

    std::vector<Quad> quads;  // of the current (or last) frame
    Size visibleSize;
    int framesBegun = 0;
    int framesEnded = 0;
    int offscreenDepth = 0;
    std::vector<Size> offscreenSizes;
};

}  // namespace mk
