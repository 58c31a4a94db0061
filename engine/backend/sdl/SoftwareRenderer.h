// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backend/sdl/QuadRecord.h"
#include "engine/render/Renderer.h"

namespace mk::sdl {

struct Premultiplied;

// Draws into memory with the CPU: the renderer of headless runs, screenshots and render
// textures. SDL's own software renderer is about twice too slow for a full frame within the
// 1/45 s budget once quads are tinted or layers blended, and its triangle filler maps texture
// coordinates one texel short; this one fills exact spans of any affine quad, samples
// bilinearly where pictures grow and averages every texel under a pixel where they shrink
// (so text rendered at twice its size keeps its thin strokes at any window size), and keeps
// premultiplied colour in its targets, so pictures read back with straight alpha compose
// correctly over transparent targets. Points map to pixels by the height's scale.
class SoftwareRenderer : public Renderer {
public:
    SoftwareRenderer(int pixelWidth, int pixelHeight);

    void beginFrame(Size visibleSize, Color4B clear) override;
    void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                  const AffineTransform& toWorld, Color4B color) override;
    void endFrame() override;
    Image readPixels() override;
    void beginOffscreen(Size sizePoints, Color4B clear) override;
    Image endOffscreen() override;

    void resize(int pixelWidth, int pixelHeight);
    int width() const { return frame_.width; }
    int height() const { return frame_.height; }
    int quadsLastFrame() const { return quadsLastFrame_; }
    // True when the last frame asked for exactly what the one before it did (the same quads
    // of the same textures, the same clear colour), so its pixels were kept, not drawn again:
    // a window may present the previous frame again.
    bool lastFrameUnchanged() const { return unchanged_; }
    // The next frame is drawn in full even if it equals the last (its pixels were lost).
    void forgetLastFrame() { drawnValid_ = false; }
    // The frame as drawn, premultiplied RGBA (red in the low byte), rows top to bottom: what
    // a window shows of an opaque frame, without the conversion of readPixels.
    const std::vector<std::uint32_t>& framePixels() const { return frame_.pixels; }

private:
    // Premultiplied RGBA, one 32-bit word a pixel (red in the low byte), rows top to bottom.
    struct Canvas {
        int width = 0, height = 0;
        float scale = 1;  // pixels per point
        bool opaque = false;
        std::vector<std::uint32_t> pixels;
    };
    // A quad of the frame, kept until the frame ends: quads wholly under an opaque quad that
    // covers the whole frame are then never drawn, and a frame equal to the last is not drawn.
    struct PendingQuad : QuadRecord {
        std::shared_ptr<Premultiplied> picture;  // null for a colour fill
    };
    Canvas& target() { return offscreen_.empty() ? frame_ : offscreen_.back(); }
    void drawNow(Canvas& canvas, Premultiplied* picture, const Rect& srcPixels, const Rect& dest,
                 const AffineTransform& toWorld, Color4B color);
    void flushFrame();
    bool coversFrameOpaquely(const PendingQuad& q);
    static void clear(Canvas& canvas, Color4B straight);
    static Image toImage(const Canvas& canvas);

    Canvas frame_;
    std::vector<Canvas> offscreen_;
    int quads_ = 0, quadsLastFrame_ = 0;
    std::vector<PendingQuad> pending_, drawn_;
    Color4B pendingClear_, drawnClear_;
    float drawnScale_ = 0;
    bool framePending_ = false, drawnValid_ = false, unchanged_ = false;
};

}  // namespace mk::sdl
