#include "engine/backend/sdl/SoftwareRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/backend/sdl/TextureUpload.h"

// The pixel loops are written so that the compiler can run them four pixels at a time; GCC
// does so only from -O3 on, which makes blended layers four times faster. Debug builds keep
// their own level.
#if defined(__OPTIMIZE__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace mk::sdl {

namespace {

static_assert(std::endian::native == std::endian::little,
              "pixels are packed as RGBA bytes in little-endian words");

// Pixels are handled two channels at a time: red and blue, green and alpha, each in a 16-bit
// lane of a 32-bit word, so one multiply scales two channels.
constexpr std::uint32_t kLanes = 0x00ff00ffu;

inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel times f / 255, rounded.
inline std::uint32_t scale(std::uint32_t p, std::uint32_t f) {
    std::uint32_t rb = (p & kLanes) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    std::uint32_t ag = ((p >> 8) & kLanes) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
    return rb | ag;
}

// Source-over of premultiplied pixels.
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    return src + scale(dst, 255 - (src >> 24));
}

inline std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A premultiplied texel tinted by a straight colour with alpha: every channel times its
// factor (the tint's colour times its alpha, and the alpha) over 255.
struct Tinter {
    std::uint32_t r, g, b, a;
    bool colourless;  // white: only the opacity applies
    std::uint32_t operator()(std::uint32_t p) const {
        if (colourless)
            return a == 255 ? p : scale(p, a);
        std::uint32_t rb = (p & 0xff) * r + ((((p >> 16) & 0xff) * b) << 16) + 0x00800080u;
        rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
        std::uint32_t ag = ((p >> 8) & 0xff) * g + (((p >> 24) * a) << 16) + 0x00800080u;
        ag = (ag + ((ag >> 8) & kLanes)) & ~kLanes;
        return rb | ag;
    }
};

// The texture's pixels with premultiplied colour, so that bilinear sampling does not pull the
// colour of transparent texels into edges.
struct Premultiplied : TextureUpload {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

const Premultiplied* premultipliedOf(const Texture& texture) {
    auto* cached = dynamic_cast<Premultiplied*>(static_cast<TextureUpload*>(texture.backendData()));
    if (cached)
        return cached;
    const Image& image = texture.image();
    auto* copy = new Premultiplied;
    copy->width = image.width;
    copy->height = image.height;
    copy->pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < copy->pixels.size(); ++i) {
        const std::uint8_t* s = &image.rgba[i * 4];
        std::uint32_t a = s[3];
        copy->pixels[i] = pack(mul255(s[0], a), mul255(s[1], a), mul255(s[2], a), a);
    }
    // A cache of the texture's own pixels; attaching it does not change what the texture is.
    const_cast<Texture&>(texture).setBackendData(static_cast<TextureUpload*>(copy),
                                                 TextureUpload::release);
    return copy;
}

// Narrows [lo, hi) to the pixel centres px at which a + b * px lies in [0, 1).
void spanOf(double a, double b, double& lo, double& hi) {
    if (b > 0) {
        lo = std::max(lo, -a / b);
        hi = std::min(hi, (1 - a) / b);
    } else if (b < 0) {
        lo = std::max(lo, (1 - a) / b);
        hi = std::min(hi, -a / b);
    } else if (a < 0 || a >= 1) {
        hi = lo;  // empty
    }
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(int pixelWidth, int pixelHeight) {
    resize(pixelWidth, pixelHeight);
}

void SoftwareRenderer::resize(int pixelWidth, int pixelHeight) {
    frame_.width = std::max(1, pixelWidth);
    frame_.height = std::max(1, pixelHeight);
    frame_.pixels.assign(static_cast<size_t>(frame_.width) * frame_.height, 0);
}

void SoftwareRenderer::clear(Canvas& canvas, Color4B c) {
    canvas.opaque = c.a == 255;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(),
              pack(mul255(c.r, c.a), mul255(c.g, c.a), mul255(c.b, c.a), c.a));
}

void SoftwareRenderer::beginFrame(Size visibleSize, Color4B clearColor) {
    offscreen_.clear();
    frame_.scale = visibleSize.height > 0 ? frame_.height / visibleSize.height : 1.0f;
    quads_ = 0;
    clear(frame_, clearColor);
}

void SoftwareRenderer::endFrame() {
    quadsLastFrame_ = quads_;
}

void SoftwareRenderer::drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                                const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0 || dest.size.width == 0 || dest.size.height == 0)
        return;
    if (texture && texture->image().empty())
        return;
    Canvas& c = target();
    const double s = c.scale, H = c.height;
    auto toPixel = [&](float x, float y) {
        Vec2 w = toWorld.apply({x, y});
        return std::pair<double, double>(w.x * s, H - w.y * s);
    };
    // The picture's top-left corner and its two edges in pixels: p = p0 + u e1 + v e2 with
    // u across and v down the picture, both 0..1.
    auto [x0, y0] = toPixel(dest.minX(), dest.maxY());
    auto [x1, y1] = toPixel(dest.maxX(), dest.maxY());
    auto [x2, y2] = toPixel(dest.minX(), dest.minY());
    double e1x = x1 - x0, e1y = y1 - y0, e2x = x2 - x0, e2y = y2 - y0;
    double det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-12)
        return;
    double inv = 1 / det;
    double dudx = e2y * inv, dudy = -e2x * inv, dvdx = -e1y * inv, dvdy = e1x * inv;

    double minX = std::min({x0, x1, x2, x1 + e2x}), maxX = std::max({x0, x1, x2, x1 + e2x});
    double minY = std::min({y0, y1, y2, y1 + e2y}), maxY = std::max({y0, y1, y2, y1 + e2y});
    int rowFirst = std::max(0, static_cast<int>(std::floor(minY)));
    int rowLast = std::min(c.height - 1, static_cast<int>(std::ceil(maxY)));
    int colFirst = std::max(0, static_cast<int>(std::floor(minX)));
    int colLast = std::min(c.width - 1, static_cast<int>(std::ceil(maxX)));
    if (rowFirst > rowLast || colFirst > colLast)
        return;
    ++quads_;

    const Premultiplied* tex = texture ? premultipliedOf(*texture) : nullptr;
    // The texel rectangle the quad shows, clamped to the picture; samples never leave it, so
    // a frame of a sprite sheet does not bleed into its neighbours.
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    double sw = 0, sh = 0;
    bool exact = false, half = false;
    if (tex) {
        sx0 = std::clamp(static_cast<int>(std::floor(srcPixels.minX())), 0, tex->width - 1);
        sy0 = std::clamp(static_cast<int>(std::floor(srcPixels.minY())), 0, tex->height - 1);
        sx1 = std::clamp(static_cast<int>(std::ceil(srcPixels.maxX())) - 1, sx0, tex->width - 1);
        sy1 = std::clamp(static_cast<int>(std::ceil(srcPixels.maxY())) - 1, sy0, tex->height - 1);
        sw = srcPixels.size.width;
        sh = srcPixels.size.height;
        // One texel to a pixel, unturned: copy texels without filtering.
        exact = dudy == 0 && dvdx == 0 && std::fabs(dudx * sw - 1) < 1e-4 &&
                std::fabs(dvdy * sh - 1) < 1e-4;
        half = dudy == 0 && dvdx == 0 && std::fabs(dudx * sw - 2) < 1e-4 &&
               std::fabs(dvdy * sh - 2) < 1e-4;
    }
    const Tinter tint{mul255(color.r, color.a), mul255(color.g, color.a), mul255(color.b, color.a),
                      color.a, color.r == 255 && color.g == 255 && color.b == 255};
    const std::uint32_t fill =
        pack(mul255(color.r, color.a), mul255(color.g, color.a), mul255(color.b, color.a), color.a);

    for (int y = rowFirst; y <= rowLast; ++y) {
        double py = y + 0.5;
        // u and v along this row as functions of the pixel centre px.
        double ua = (-x0 * e2y - (py - y0) * e2x) * inv;
        double va = (e1x * (py - y0) + e1y * x0) * inv;
        double lo = colFirst + 0.5, hi = colLast + 1.5;
        spanOf(ua, dudx, lo, hi);
        spanOf(va, dvdx, lo, hi);
        if (!(lo < hi))
            continue;
        int xs = std::max(colFirst, static_cast<int>(std::ceil(lo - 0.5)));
        int xe = std::min(colLast, static_cast<int>(std::ceil(hi - 0.5)) - 1);
        if (xs > xe)
            continue;
        std::uint32_t* d = &c.pixels[static_cast<size_t>(y) * c.width + xs];
        const int n = xe - xs + 1;

        if (!tex) {
            if (color.a == 255) {
                std::fill(d, d + n, fill);
            } else {
                const std::uint32_t keep = 255 - color.a;
                for (int i = 0; i < n; ++i) d[i] = fill + scale(d[i], keep);
            }
            continue;
        }

        double pxs = xs + 0.5;
        double u = ua + dudx * pxs, v = va + dvdx * pxs;
        // Texel coordinates with texel centres at whole numbers.
        double tx = srcPixels.minX() + u * sw - 0.5, ty = srcPixels.minY() + v * sh - 0.5;
        const std::uint32_t* texels = tex->pixels.data();
        const int stride = tex->width;
        if (exact) {
            int ix = static_cast<int>(std::floor(tx + 0.5));
            int iy = std::clamp(static_cast<int>(std::floor(ty + 0.5)), sy0, sy1);
            const std::uint32_t* row = texels + static_cast<size_t>(iy) * stride;
            for (int i = 0; i < n; ++i) {
                std::uint32_t p = row[std::clamp(ix + i, sx0, sx1)];
                if (p >> 24 == 0)
                    continue;
                d[i] = over(tint(p), d[i]);
            }
            continue;
        }
        // Half scale on the texel grid, the common case of pictures authored at twice their
        // size: every pixel is the mean of a 2 x 2 block, which is what bilinear sampling
        // gives there, without the weights.
        if (half && std::fabs(tx - std::floor(tx) - 0.5) < 1.0 / 512 &&
            std::fabs(ty - std::floor(ty) - 0.5) < 1.0 / 512) {
            int ix = static_cast<int>(std::floor(tx));
            int iy = static_cast<int>(std::floor(ty));
            if (iy >= sy0 && iy + 1 <= sy1) {
                const std::uint32_t* r0 = texels + static_cast<size_t>(iy) * stride;
                const std::uint32_t* r1 = r0 + stride;
                for (int i = 0; i < n; ++i, ix += 2) {
                    int a0 = std::clamp(ix, sx0, sx1), a1 = std::clamp(ix + 1, sx0, sx1);
                    std::uint32_t p00 = r0[a0], p01 = r0[a1], p10 = r1[a0], p11 = r1[a1];
                    std::uint32_t rb = (p00 & kLanes) + (p01 & kLanes) + (p10 & kLanes) +
                                       (p11 & kLanes) + 0x00020002u;
                    std::uint32_t ag = ((p00 >> 8) & kLanes) + ((p01 >> 8) & kLanes) +
                                       ((p10 >> 8) & kLanes) + ((p11 >> 8) & kLanes) + 0x00020002u;
                    std::uint32_t p = ((rb >> 2) & kLanes) | ((ag << 6) & ~kLanes);
                    if (p >> 24 == 0)
                        continue;
                    d[i] = over(tint(p), d[i]);
                }
                continue;
            }
        }
        // Bilinear, in 16.16 fixed point.
        auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 65536.0)); };
        std::int64_t fx = fixed(tx), fy = fixed(ty);
        const std::int64_t fdx = fixed(dudx * sw), fdy = fixed(dvdx * sh);
        const std::int64_t minFx = std::int64_t(sx0) << 16, maxFx = std::int64_t(sx1) << 16;
        const std::int64_t minFy = std::int64_t(sy0) << 16, maxFy = std::int64_t(sy1) << 16;
        for (int i = 0; i < n; ++i, fx += fdx, fy += fdy) {
            std::int64_t cx = std::clamp(fx, minFx, maxFx), cy = std::clamp(fy, minFy, maxFy);
            int ix = static_cast<int>(cx >> 16), iy = static_cast<int>(cy >> 16);
            std::uint32_t wx = static_cast<std::uint32_t>((cx >> 8) & 0xff);
            std::uint32_t wy = static_cast<std::uint32_t>((cy >> 8) & 0xff);
            const std::uint32_t* r0 = texels + static_cast<size_t>(iy) * stride;
            const std::uint32_t* r1 = iy < sy1 ? r0 + stride : r0;
            int ix1 = ix < sx1 ? ix + 1 : ix;
            std::uint32_t p00 = r0[ix], p01 = r0[ix1], p10 = r1[ix], p11 = r1[ix1];
            // Weights that sum to exactly 256.
            std::uint32_t w11 = (wx * wy + 128) >> 8, w01 = wx - w11, w10 = wy - w11,
                          w00 = 256 - wx - wy + w11;
            std::uint32_t rb = (p00 & kLanes) * w00 + (p01 & kLanes) * w01 + (p10 & kLanes) * w10 +
                               (p11 & kLanes) * w11 + 0x00800080u;
            std::uint32_t ag = ((p00 >> 8) & kLanes) * w00 + ((p01 >> 8) & kLanes) * w01 +
                               ((p10 >> 8) & kLanes) * w10 + ((p11 >> 8) & kLanes) * w11 +
                               0x00800080u;
            std::uint32_t p = ((rb >> 8) & kLanes) | (ag & ~kLanes);
            if (p >> 24 == 0)
                continue;
            d[i] = over(tint(p), d[i]);
        }
    }
}

Image SoftwareRenderer::toImage(const Canvas& canvas) {
    Image image;
    image.width = canvas.width;
    image.height = canvas.height;
    image.rgba.resize(canvas.pixels.size() * 4);
    std::memcpy(image.rgba.data(), canvas.pixels.data(), image.rgba.size());
    auto& p = image.rgba;
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
        std::uint32_t a = p[i + 3];
        if (canvas.opaque) {
            p[i + 3] = 255;
            continue;
        }
        if (a == 255)
            continue;
        if (a == 0) {
            p[i] = p[i + 1] = p[i + 2] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            p[i + k] = static_cast<std::uint8_t>(std::min(255u, (p[i + k] * 255u + a / 2) / a));
    }
    return image;
}

Image SoftwareRenderer::readPixels() {
    return toImage(target());
}

void SoftwareRenderer::beginOffscreen(Size sizePoints, Color4B clearColor) {
    // Off-screen pictures keep the frame's density, so a render texture of the visible size
    // holds what the screen shows pixel for pixel.
    float scale = target().scale > 0 ? target().scale : 1;
    Canvas canvas;
    canvas.scale = scale;
    canvas.width = std::max(1, static_cast<int>(std::lround(sizePoints.width * scale)));
    canvas.height = std::max(1, static_cast<int>(std::lround(sizePoints.height * scale)));
    canvas.pixels.resize(static_cast<size_t>(canvas.width) * canvas.height);
    clear(canvas, clearColor);
    offscreen_.push_back(std::move(canvas));
}

Image SoftwareRenderer::endOffscreen() {
    if (offscreen_.empty())
        return {};
    Image image = toImage(offscreen_.back());
    offscreen_.pop_back();
    return image;
}

}  // namespace mk::sdl
