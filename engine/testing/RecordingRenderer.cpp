// SPDX-License-Identifier: MIT
#include "engine/testing/RecordingRenderer.h"

namespace mk {

// Stands in for a real renderer by counting frames and listing quads instead of drawing. Each
// beginFrame empties the quad list, so it holds one frame at a time, and the read-back calls
// return blank images sized from what was recorded.
void RecordingRenderer::beginFrame(Size size, Color4B) {
    quads.clear();
    visibleSize = size;
    ++framesBegun;
}

void RecordingRenderer::drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                                 const AffineTransform& toWorld, Color4B color) {
    Quad q;
    q.texture = texture;
    if (texture) {
        // Only the file name is kept, so "ui/play.png" is stored as "play.png"; a null texture
        // leaves it empty.
        const std::string& p = texture->path();
        auto slash = p.find_last_of('/');
        q.texturePath = slash == std::string::npos ? p : p.substr(slash + 1);
    }
    q.srcPixels = srcPixels;
    q.dest = dest;
    q.world = toWorld.applyToRect(dest);
    q.color = color;
    quads.push_back(q);
}

Image RecordingRenderer::readPixels() {
    Image img;
    img.width = static_cast<int>(visibleSize.width);
    img.height = static_cast<int>(visibleSize.height);
    // Widening before the multiplication keeps large sizes from overflowing int.
    img.rgba.assign(static_cast<std::size_t>(img.width) * img.height * 4, 0);
    return img;
}

void RecordingRenderer::beginOffscreen(Size size, Color4B) {
    ++offscreenDepth;
    offscreenSizes.push_back(size);
}

Image RecordingRenderer::endOffscreen() {
    --offscreenDepth;
    Image img;
    if (!offscreenSizes.empty()) {
        img.width = static_cast<int>(offscreenSizes.back().width);
        img.height = static_cast<int>(offscreenSizes.back().height);
        img.rgba.assign(static_cast<std::size_t>(img.width) * img.height * 4, 0);
    }
    return img;
}

}  // namespace mk
