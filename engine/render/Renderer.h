// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace mk {

// What the scene graph asks of a drawing backend. World coordinates are design points of the
// visible area, origin bottom-left, y up; the backend maps them to its pixels.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame of the given visible size in points, cleared to `clear`.
    virtual void beginFrame(Size visibleSize, Color4B clear) = 0;
    // Draws the part `srcPixels` of `texture` (pixel rectangle, origin top-left as in the
    // image) into the local rectangle `dest` (points), mapped to the world by `toWorld`,
    // modulated by `color` (its alpha is the displayed opacity). A null texture fills `dest`
    // with `color`.
    virtual void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                          const AffineTransform& toWorld, Color4B color) = 0;
    virtual void endFrame() = 0;

    // Reads the last frame (or the current target) back as pixels, rows top to bottom.
    virtual Image readPixels() = 0;
    // Redirects drawing into an off-screen target of the given size in points until
    // `endOffscreen`, which returns what was drawn. Used by render textures.
    virtual void beginOffscreen(Size sizePoints, Color4B clear) = 0;
    virtual Image endOffscreen() = 0;
    // Draws what `content` draws (through this renderer) as one picture of `sizePoints`
    // cleared to `clear`, as beginOffscreen and endOffscreen would make it, put into `dest` by
    // `toWorld` with `color`. A renderer may keep that picture under `key` from frame to frame
    // and draw again only what changed in it: a picture under a key that no frame draws goes
    // when that frame ends. False when this renderer keeps none (the caller then draws through
    // beginOffscreen) or cannot here; `content` has not run then. A clear `color` draws
    // nothing this frame, yet keeps the picture made, for a frame soon to show it.
    virtual bool drawKeptPicture(std::uint64_t /*key*/, Size /*sizePoints*/, Color4B /*clear*/,
                                 const std::function<void()>& /*content*/, const Rect& /*dest*/,
                                 const AffineTransform& /*toWorld*/, Color4B /*color*/) {
        return false;
    }
    // False for a renderer whose frames nobody sees (a headless run between its shots): the
    // director then does not draw the scene at all, transitions and labels included. Off-screen
    // targets that game code fills and reads (screenshots to share) still draw.
    virtual bool keepsFrames() const { return true; }
};

// The ten digits of one font at one size, each rendered once as renderText would render it
// alone. A backend offers a strip only for fonts where digits set side by side give exactly
// the pixels of the whole string rendered at once (no kerning, no overhang), so a counter's
// text is measured and put together from it without the font engine.
struct DigitStrip {
    Image digits[10];  // same height each; white with alpha, like renderText's
    float pointsPerPixel = 1.0f;

    static bool isDigits(const std::string& text) {
        if (text.empty())
            return false;
        for (char c : text)
            if (c < '0' || c > '9')
                return false;
        return true;
    }
    int widthOf(const std::string& text) const {
        int w = 0;
        for (char c : text) w += digits[c - '0'].width;
        return w;
    }
    // The whole text's pixels; `text` must be digits only.
    Image compose(const std::string& text) const;
};
using DigitStripPtr = std::shared_ptr<const DigitStrip>;

// Services that only a media backend can provide; the engine core calls them through these
// seams and stays free of any media library. Without a backend they answer with nothing, so
// the core and its tests still run.
struct MediaServices {
    // Decodes a picture file's bytes (PNG only). False, with the reason in `problem`, when
    // it cannot; on success `problem` holds the decoder's warnings or "". The reason names
    // no file: callers go through decodeImageFile (TextureCache.h), which does. Must be safe to
    // call from several threads at once.
    std::function<bool(const std::string& bytes, Image& out, std::string& problem)> decodeImage;
    // The size decodeImage would give, from the file's header and structure alone, so that
    // a picture is decoded only when a frame shows it. False, with the reason, as decodeImage.
    std::function<bool(const std::string& bytes, int& width, int& height, std::string& problem)>
        probeImage;
    // Encodes pixels as PNG bytes.
    std::function<bool(const Image& image, std::string& out)> encodePng;
    // Renders text (UTF-8, may hold line feeds) in white with alpha, for tinting at draw time.
    // `fontFile` is a resolved path or empty for the default font. `alignment` is 0 left,
    // 1 centre, 2 right for multi-line text. Returns null when nothing can be rendered.
    std::function<TexturePtr(const std::string& text, const std::string& fontFile, float size,
                             int alignment)>
        renderText;
    // The content size renderText's texture would have, in points, without rendering it, so
    // that text is rasterised only when a frame shows it. False when renderText would give
    // nothing.
    std::function<bool(const std::string& text, const std::string& fontFile, float size,
                       int alignment, Size& out)>
        measureText;
    // The digit strip of a font (resolved path, or empty for the default) at a size, made once
    // per font and size; null where the font does not allow one.
    std::function<DigitStripPtr(const std::string& fontFile, float size)> digitStrip;
    // Whether the font renderText would use for `fontFile` (as there) is still on its way
    // (FileUtils::expectFiles): a label waits for it rather than take another.
    std::function<bool(const std::string& fontFile)> fontArriving;
};

MediaServices& mediaServices();

}  // namespace mk
