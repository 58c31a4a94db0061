// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
    // Keeps the picture in memory of the frame's size and density, drawn again only inside the
    // boxes around what changed in it (as a frame is); only while a frame is being made, not
    // inside an off-screen target, and only for an opaque clear (else false).
    bool drawKeptPicture(std::uint64_t key, Size sizePoints, Color4B clear,
                         const std::function<void()>& content, const Rect& dest,
                         const AffineTransform& toWorld, Color4B color) override;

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
    // Pixel rectangles, [x0, x1) x [y0, y1), rows from the top.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // What the last frame drew: the boxes around the quads that changed since the frame before
    // (all a window needs to present), the whole frame when it was drawn in full, nothing when
    // it was unchanged. Off, every changed frame is drawn in full (for comparison).
    const std::vector<PixelBox>& damage() const { return damage_; }
    void setPartialRedraw(bool on) { partialRedraw_ = on; }
    // A picture drawn again in the same place at the same size blends the samples it had there
    // (kept with the picture) rather than filtering it again. Off, every quad filters (for
    // comparison).
    void setDrawnCopies(bool on) { drawnCopies_ = on; }
    // Where the processor has them, turned pictures are sampled eight pixels at a time with
    // 256-bit vectors (the same arithmetic). Off, every CPU renderer keeps to 128-bit vectors
    // (for comparison).
    static void setWideVectors(bool on);
    // Off, drawKeptPicture keeps nothing (the caller draws off-screen each frame).
    void setKeptPictures(bool on) { keptPictures_ = on; }
    std::size_t keptPictures() const { return kept_.size(); }
    // Texels the CPU renderers hold for a picture (its premultiplied copies, halved ones
    // included, not the drawn copies); 0 before one draws it.
    static std::size_t texelsHeldFor(const Texture& texture);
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
    // Within `clip` (when given) only, with exactly the pixels of the whole quad.
    void drawNow(Canvas& canvas, Premultiplied* picture, const Rect& srcPixels, const Rect& dest,
                 const AffineTransform& toWorld, Color4B color, const PixelBox* clip = nullptr,
                 const Premultiplied* under = nullptr);
    void flushFrame();
    // The boxes to draw again, in damage_; false when the frame is to be drawn in full.
    bool findDamage();
    bool boundsOf(const PendingQuad& p, PixelBox& box) const;

    bool coversFrameOpaquely(const PendingQuad& q);
    bool coversFrame(const PendingQuad& q) const;
    // Quads hidden under one that fills the frame (an entrance's flash) show as soon as it
    // fades: the drawn copies of the first `hidden` quads are made meanwhile, one a frame, so
    // that the first frames of the fade filter nothing.
    void primeHiddenCopies(std::size_t hidden);
    // How many quads of the frame lie under the topmost one that hides all of it (0: none).
    std::size_t quadsHidden();
    // Two kept pictures of the frame's size, one over the other, the lower opaque and drawn as
    // it is, the upper drawn texel for pixel with only an opacity (a cross-fade): the upper is
    // then blended straight over the lower's pixels, in one pass rather than a copy and a blend.
    bool blendsOverKept(const PendingQuad& lower, const PendingQuad& upper);
    static void clear(Canvas& canvas, Color4B straight);
    static Image toImage(const Canvas& canvas);

    // What a frame in the making and the frame drawn before it are: a kept picture has one of
    // its own, swapped in while its content is drawn, so that it is drawn as a frame is.
    struct Drawing {
        Canvas frame;
        std::vector<PendingQuad> pending, drawn;
        Color4B pendingClear, drawnClear;
        float drawnScale = 0;
        bool framePending = false, drawnValid = false, unchanged = false;
        std::vector<PixelBox> damage;
    };
    struct KeptPicture {
        Drawing drawing;  // its canvas's pixels are lent to `picture` between its draws
        std::shared_ptr<Premultiplied> picture;
        std::uint64_t serial = 0;
        bool used = false;
    };
    void swapDrawing(Drawing& other);

    Canvas frame_;
    std::vector<Canvas> offscreen_;
    int quads_ = 0, quadsLastFrame_ = 0;
    std::vector<PendingQuad> pending_, drawn_;
    Color4B pendingClear_, drawnClear_;
    float drawnScale_ = 0;
    bool framePending_ = false, drawnValid_ = false, unchanged_ = false;
    bool partialRedraw_ = true, drawnCopies_ = true, keptPictures_ = true;
    int keptDepth_ = 0;       // kept pictures being drawn
    bool primeLeft_ = false;  // hidden quads whose copies are still to be made
    std::vector<PixelBox> damage_;
    std::map<std::uint64_t, KeptPicture> kept_;
};

}  // namespace mk::sdl
