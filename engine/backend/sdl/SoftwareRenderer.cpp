#include "engine/backend/sdl/SoftwareRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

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

// Premultiplied pixels, one word each, rows top to bottom.
struct Level {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Mean of four premultiplied pixels.
inline std::uint32_t mean4(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10,
                           std::uint32_t p11) {
    std::uint32_t rb =
        (p00 & kLanes) + (p01 & kLanes) + (p10 & kLanes) + (p11 & kLanes) + 0x00020002u;
    std::uint32_t ag = ((p00 >> 8) & kLanes) + ((p01 >> 8) & kLanes) + ((p10 >> 8) & kLanes) +
                       ((p11 >> 8) & kLanes) + 0x00020002u;
    return ((rb >> 2) & kLanes) | ((ag << 6) & ~kLanes);
}

// The texture's pixels with premultiplied colour, so that bilinear sampling does not pull the
// colour of transparent texels into edges; and, made when first needed, copies averaged down
// to half, a quarter ... of the size for turned quads that shrink.
struct Premultiplied : TextureUpload, Level {
    std::vector<Level> halved;

    const Level& level(int n) {
        while (static_cast<int>(halved.size()) < n) {
            const Level& from = halved.empty() ? static_cast<const Level&>(*this) : halved.back();
            if (from.width == 1 && from.height == 1)
                return from;
            Level to;
            to.width = (from.width + 1) / 2;
            to.height = (from.height + 1) / 2;
            to.pixels.resize(static_cast<size_t>(to.width) * to.height);
            for (int y = 0; y < to.height; ++y) {
                const std::uint32_t* r0 = &from.pixels[static_cast<size_t>(2 * y) * from.width];
                const std::uint32_t* r1 = 2 * y + 1 < from.height ? r0 + from.width : r0;
                for (int x = 0; x < to.width; ++x) {
                    int x0 = 2 * x, x1 = std::min(2 * x + 1, from.width - 1);
                    to.pixels[static_cast<size_t>(y) * to.width + x] =
                        mean4(r0[x0], r0[x1], r1[x0], r1[x1]);
                }
            }
            halved.push_back(std::move(to));
        }
        return n == 0 ? *this : halved[static_cast<size_t>(n - 1)];
    }
};

Premultiplied* premultipliedOf(const Texture& texture) {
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

// Where one output pixel reads along one axis of a picture: `count` texels from `first`, with
// weights (in `weights` from `offset`) that sum to exactly 256.
struct Taps {
    int first = 0, count = 0, offset = 0;
};

// A box filter as wide as the pixel's footprint in texels, but never narrower than one texel,
// centred on each sample: `centre0` is the texel coordinate (texel edges at whole numbers) of
// the first pixel's centre and `step` the texels per pixel. Where the picture shrinks, every
// texel under the pixel counts by its covered share, so a stroke one texel thin keeps its ink
// at any scale; where it grows, the one-texel box is linear interpolation between texel
// centres. The box is cut to the texels [lo, hi] the quad shows.
void boxTaps(double centre0, double step, int n, int lo, int hi, std::vector<Taps>& taps,
             std::vector<std::uint16_t>& weights) {
    const double half = std::max(std::fabs(step), 1.0) / 2;
    taps.resize(static_cast<size_t>(n));
    weights.clear();
    for (int i = 0; i < n; ++i) {
        double c = centre0 + step * i;
        double a = std::max(c - half, static_cast<double>(lo));
        double b = std::min(c + half, static_cast<double>(hi) + 1);
        Taps& t = taps[static_cast<size_t>(i)];
        t.offset = static_cast<int>(weights.size());
        if (!(b > a)) {
            t.first = std::clamp(static_cast<int>(std::floor(c)), lo, hi);
            t.count = 1;
            weights.push_back(256);
            continue;
        }
        int k0 = static_cast<int>(std::floor(a));
        int k1 = std::max(k0, static_cast<int>(std::ceil(b)) - 1);
        // Whole weights from the running share, so that rounding never loses or adds ink.
        double total = b - a, covered = 0;
        int given = 0;
        t.first = -1;
        for (int k = k0; k <= k1; ++k) {
            covered += std::min(b, k + 1.0) - std::max(a, static_cast<double>(k));
            int upTo = k == k1 ? 256 : static_cast<int>(std::lround(256 * covered / total));
            int w = upTo - given;
            given = upTo;
            if (w <= 0 && t.first < 0)
                continue;  // a sliver at the start that rounds to nothing
            if (t.first < 0)
                t.first = k;
            weights.push_back(static_cast<std::uint16_t>(w));
        }
        t.count = static_cast<int>(weights.size()) - t.offset;
        // Trailing slivers that round to nothing need no reads.
        while (t.count > 1 && weights.back() == 0) {
            weights.pop_back();
            --t.count;
        }
    }
}

// Sum of premultiplied pixels times weights that add up to 256, two channels a lane.
struct WeightedSum {
    std::uint32_t rb = 0, ag = 0;
    void add(std::uint32_t p, std::uint32_t w) {
        rb += (p & kLanes) * w;
        ag += ((p >> 8) & kLanes) * w;
    }
    std::uint32_t pixel() const {
        return (((rb + 0x00800080u) >> 8) & kLanes) | ((ag + 0x00800080u) & ~kLanes);
    }
};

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
    if (!std::isfinite(minX + maxX + minY + maxY + inv))
        return;
    // Clamped while still real numbers: a quad far off the canvas has no int of its own.
    auto index = [](double v, int lo, int hi) {
        return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    int rowFirst = index(std::floor(minY), 0, c.height);
    int rowLast = index(std::ceil(maxY), -1, c.height - 1);
    int colFirst = index(std::floor(minX), 0, c.width);
    int colLast = index(std::ceil(maxX), -1, c.width - 1);
    if (rowFirst > rowLast || colFirst > colLast)
        return;
    ++quads_;

    Premultiplied* tex = texture ? premultipliedOf(*texture) : nullptr;
    // The texel rectangle the quad shows, clamped to the picture; samples never leave it, so
    // a frame of a sprite sheet does not bleed into its neighbours.
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    double sw = 0, sh = 0;
    bool exact = false, half = false;
    if (tex) {
        // No picture is this big (texel coordinates below become ints); nor is it a number.
        constexpr float kFar = 1 << 24;
        if (!(std::fabs(srcPixels.minX()) < kFar && std::fabs(srcPixels.maxX()) < kFar &&
              std::fabs(srcPixels.minY()) < kFar && std::fabs(srcPixels.maxY()) < kFar))
            return;
        sx0 = index(std::floor(srcPixels.minX()), 0, tex->width - 1);
        sy0 = index(std::floor(srcPixels.minY()), 0, tex->height - 1);
        sx1 = index(std::ceil(srcPixels.maxX()) - 1, sx0, tex->width - 1);
        sy1 = index(std::ceil(srcPixels.maxY()) - 1, sy0, tex->height - 1);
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

    // A picture that shrinks other than on the half-scale grid: one bilinear sample a pixel
    // would skip texels, and thin strokes of text fall between the samples. Unturned quads
    // average each pixel's footprint (separable, so rows and columns of taps are worked out
    // once a quad); turned ones average several bilinear samples spread over the footprint.
    const bool axisAligned = dudy == 0 && dvdx == 0;
    const double stepX = dudx * sw, stepY = dvdy * sh;
    const bool area = tex && !exact && axisAligned &&
                      (std::fabs(stepX) > 1 + 1e-6 || std::fabs(stepY) > 1 + 1e-6);
    static thread_local std::vector<Taps> colTaps, rowTaps;
    static thread_local std::vector<std::uint16_t> colWeights, rowWeights;
    static thread_local std::vector<std::uint32_t> line;
    if (area) {
        double u0 = (-x0 * e2y) * inv + dudx * (colFirst + 0.5);
        boxTaps(srcPixels.minX() + u0 * sw, stepX, colLast - colFirst + 1, sx0, sx1, colTaps,
                colWeights);
        double py0 = rowFirst + 0.5;
        double v0 = (e1x * (py0 - y0) + e1y * x0) * inv;
        boxTaps(srcPixels.minY() + v0 * sh, stepY, rowLast - rowFirst + 1, sy0, sy1, rowTaps,
                rowWeights);
    }
    int level = 0;
    if (tex && !axisAligned) {
        double texels =
            std::max(std::hypot(dudx * sw, dvdx * sh), std::hypot(dudy * sw, dvdy * sh));
        while (texels > 1.5 && level < 15) {
            texels /= 2;
            ++level;
        }
    }
    static const Level kNoPicture;
    const Level& sampled = tex ? tex->level(level) : kNoPicture;
    const int lx0 = sx0 >> level, lx1 = std::min(sx1 >> level, sampled.width - 1);
    const int ly0 = sy0 >> level, ly1 = std::min(sy1 >> level, sampled.height - 1);
    const double levelScale = std::ldexp(1.0, -level);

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
        if (area) {
            const Taps& vt = rowTaps[static_cast<size_t>(y - rowFirst)];
            const Taps& left = colTaps[static_cast<size_t>(xs - colFirst)];
            const Taps& right = colTaps[static_cast<size_t>(xe - colFirst)];
            const int cmin = std::min(left.first, right.first);
            const int cmax = std::max(left.first + left.count, right.first + right.count) - 1;
            // The texel row this pixel row sees, its source rows already blended.
            const std::uint32_t* src;
            if (vt.count == 1) {
                src = texels + static_cast<size_t>(vt.first) * stride + cmin;
            } else {
                line.resize(static_cast<size_t>(cmax - cmin + 1));
                for (int k = cmin; k <= cmax; ++k) {
                    WeightedSum sum;
                    const std::uint32_t* col = texels + static_cast<size_t>(vt.first) * stride + k;
                    for (int j = 0; j < vt.count; ++j, col += stride)
                        sum.add(*col, rowWeights[static_cast<size_t>(vt.offset + j)]);
                    line[static_cast<size_t>(k - cmin)] = sum.pixel();
                }
                src = line.data();
            }
            const Taps* ct = &colTaps[static_cast<size_t>(xs - colFirst)];
            for (int i = 0; i < n; ++i, ++ct) {
                WeightedSum sum;
                const std::uint32_t* at = src + (ct->first - cmin);
                const std::uint16_t* w = &colWeights[static_cast<size_t>(ct->offset)];
                for (int t = 0; t < ct->count; ++t) sum.add(at[t], w[t]);
                std::uint32_t p = sum.pixel();
                if (p >> 24 == 0)
                    continue;
                d[i] = over(tint(p), d[i]);
            }
            continue;
        }
        // Bilinear, in 16.16 fixed point; a turned quad that shrinks samples a copy averaged
        // down to where a pixel spans at most one and a half texels.
        auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 65536.0)); };
        std::int64_t fx = fixed((tx + 0.5) * levelScale - 0.5);
        std::int64_t fy = fixed((ty + 0.5) * levelScale - 0.5);
        const std::int64_t fdx = fixed(dudx * sw * levelScale), fdy = fixed(dvdx * sh * levelScale);
        const std::int64_t minFx = std::int64_t(lx0) << 16, maxFx = std::int64_t(lx1) << 16;
        const std::int64_t minFy = std::int64_t(ly0) << 16, maxFy = std::int64_t(ly1) << 16;
        const std::uint32_t* levelTexels = sampled.pixels.data();
        const int levelStride = sampled.width;
        for (int i = 0; i < n; ++i, fx += fdx, fy += fdy) {
            std::int64_t cx = std::clamp(fx, minFx, maxFx), cy = std::clamp(fy, minFy, maxFy);
            int ix = static_cast<int>(cx >> 16), iy = static_cast<int>(cy >> 16);
            std::uint32_t wx = static_cast<std::uint32_t>((cx >> 8) & 0xff);
            std::uint32_t wy = static_cast<std::uint32_t>((cy >> 8) & 0xff);
            const std::uint32_t* r0 = levelTexels + static_cast<size_t>(iy) * levelStride;
            const std::uint32_t* r1 = iy < ly1 ? r0 + levelStride : r0;
            int ix1 = ix < lx1 ? ix + 1 : ix;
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
