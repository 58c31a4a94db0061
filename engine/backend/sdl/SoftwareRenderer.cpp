// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SoftwareRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// 256-bit vectors are chosen when the program runs, on processors that have them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define MK_WIDE_VECTORS 1
#include <immintrin.h>
#endif

#include "engine/backend/sdl/TextureUpload.h"

// The pixel loops are written so that the compiler can run them four pixels at a time; GCC
// does so only from -O3 on, which makes blended layers four times faster. Debug builds keep
// their own level.
#if defined(__OPTIMIZE__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace mk::sdl {

namespace {

bool wideVectorsOn = true;  // see setWideVectors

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
    // Made when a turned quad first samples this level: per block of kClearBlock x kClearBlock
    // texels, whether it and the texels just right of and below it are all transparent, so a
    // bilinear sample whose top-left texel lies in it is transparent without reading them.
    static constexpr int kClearBlock = 4;
    mutable std::vector<std::uint8_t> clear;
    mutable int clearColumns = 0;
    void makeClearBlocks() const {
        if (!clear.empty() || width <= 0 || height <= 0)
            return;
        clearColumns = (width + kClearBlock - 1) / kClearBlock;
        const int rows = (height + kClearBlock - 1) / kClearBlock;
        // Three bytes past the end, so that a 4-byte read of the last entry stays inside.
        clear.assign(static_cast<size_t>(clearColumns) * rows + 3, 0);
        for (int by = 0; by < rows; ++by)
            for (int bx = 0; bx < clearColumns; ++bx) {
                const int x1 = std::min(width - 1, (bx + 1) * kClearBlock);
                const int y1 = std::min(height - 1, (by + 1) * kClearBlock);
                bool none = true;
                for (int y = by * kClearBlock; y <= y1 && none; ++y)
                    for (int x = bx * kClearBlock; x <= x1; ++x)
                        if (pixels[static_cast<size_t>(y) * width + x] != 0) {
                            none = false;
                            break;
                        }
                clear[static_cast<size_t>(by) * clearColumns + bx] = none ? 1 : 0;
            }
    }
    bool clearAt(int x, int y) const {
        return clear[static_cast<size_t>(y / kClearBlock) * clearColumns + x / kClearBlock] != 0;
    }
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

}  // namespace

// A picture's samples as one quad drew them, row by row: a quad drawn again in the same place at
// the same size (most of a screen, frame after frame) blends these instead of filtering the
// picture again, with exactly the same pixels. Kept from the second time a place is seen.
struct DrawnCopy {
    // Where: the quad's corner and edges in pixels, its source and the canvas size.
    double x0 = 0, y0 = 0, e1x = 0, e1y = 0, e2x = 0, e2y = 0;
    Rect src;
    int canvasWidth = 0, canvasHeight = 0;
    std::uint64_t lastUse = 0;
    bool filled = false;
    int rowFirst = 0;
    // Per row from rowFirst: the first pixel, how many, and where its samples start (-1: none).
    std::vector<int> xs, count, at;
    std::vector<std::uint32_t> samples;
    bool same(const DrawnCopy& o) const {
        return x0 == o.x0 && y0 == o.y0 && e1x == o.e1x && e1y == o.e1y && e2x == o.e2x &&
               e2y == o.e2y && src == o.src && canvasWidth == o.canvasWidth &&
               canvasHeight == o.canvasHeight;
    }
};

// The texture's pixels with premultiplied colour, so that bilinear sampling does not pull the
// colour of transparent texels into edges; and, made when first needed, copies averaged down
// to half, a quarter ... of the size for turned quads that shrink.
struct Premultiplied : Level {
    std::vector<Level> halved;
    bool opaque = false;  // every texel of full alpha
    std::vector<DrawnCopy> drawn;
    // A picture drawn only at half its size, on the texel grid, is drawn from its halved copy,
    // and the full one goes (`pixels` empty, the size kept) until a draw of another size wants it.
    bool fullWanted = false;
    // A kept picture (SoftwareRenderer::drawKeptPicture), whose pixels change under the same
    // object: it keeps no drawn copies.
    bool kept = false;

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

// Shared by the texture (through its backend data) and the frame's quads until they are
// drawn, so that a texture may go as soon as its quad is asked for.
struct PremultipliedUpload : TextureUpload {
    std::shared_ptr<Premultiplied> picture;
};

namespace {

void premultiply(const Image& image, Premultiplied* copy) {
    copy->width = image.width;
    copy->height = image.height;
    copy->pixels.resize(static_cast<size_t>(image.width) * image.height);
    std::uint32_t all = 255;
    for (size_t i = 0; i < copy->pixels.size(); ++i) {
        const std::uint8_t* s = &image.rgba[i * 4];
        std::uint32_t a = s[3];
        all &= a;
        copy->pixels[i] = pack(mul255(s[0], a), mul255(s[1], a), mul255(s[2], a), a);
    }
    copy->opaque = all == 255;
}

// The full-size copy again, for a picture drawn from its halved one until now.
void restoreFull(const Texture& texture, Premultiplied& copy) {
    if (!copy.pixels.empty())
        return;
    premultiply(texture.image(), &copy);
    texture.releasePixels();
}

const std::shared_ptr<Premultiplied>& premultipliedOf(const Texture& texture) {
    if (auto* cached =
            dynamic_cast<PremultipliedUpload*>(static_cast<TextureUpload*>(texture.backendData())))
        return cached->picture;
    auto* upload = new PremultipliedUpload;
    upload->picture = std::make_shared<Premultiplied>();
    premultiply(texture.image(), upload->picture.get());
    // Drawing reads only the premultiplied copy.
    texture.releasePixels();
    // A cache of the texture's own pixels; attaching it does not change what the texture is.
    const_cast<Texture&>(texture).setBackendData(static_cast<TextureUpload*>(upload),
                                                 TextureUpload::release);
    return upload->picture;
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

void SoftwareRenderer::setWideVectors(bool on) {
    wideVectorsOn = on;
}

std::size_t SoftwareRenderer::texelsHeldFor(const Texture& texture) {
    auto* cached =
        dynamic_cast<PremultipliedUpload*>(static_cast<TextureUpload*>(texture.backendData()));
    if (!cached || !cached->picture)
        return 0;
    std::size_t texels = cached->picture->pixels.size();
    for (const Level& l : cached->picture->halved) texels += l.pixels.size();
    return texels;
}

SoftwareRenderer::SoftwareRenderer(int pixelWidth, int pixelHeight) {
    resize(pixelWidth, pixelHeight);
}

void SoftwareRenderer::resize(int pixelWidth, int pixelHeight) {
    frame_.width = std::max(1, pixelWidth);
    frame_.height = std::max(1, pixelHeight);
    frame_.pixels.assign(static_cast<size_t>(frame_.width) * frame_.height, 0);
    drawnValid_ = false;
}

void SoftwareRenderer::clear(Canvas& canvas, Color4B c) {
    canvas.opaque = c.a == 255;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(),
              pack(mul255(c.r, c.a), mul255(c.g, c.a), mul255(c.b, c.a), c.a));
}

void SoftwareRenderer::beginFrame(Size visibleSize, Color4B clearColor) {
    offscreen_.clear();
    const float scale = visibleSize.height > 0 ? frame_.height / visibleSize.height : 1.0f;
    if (scale != frame_.scale)
        drawnValid_ = false;
    frame_.scale = scale;
    quads_ = 0;
    pending_.clear();
    pendingClear_ = clearColor;
    framePending_ = true;
}

void SoftwareRenderer::endFrame() {
    flushFrame();
    quadsLastFrame_ = quads_;
    // A picture no longer drawn (its transition is over) gives its memory back.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (std::exchange(it->second.used, false))
            ++it;
        else
            it = kept_.erase(it);
    }
}

void SoftwareRenderer::swapDrawing(Drawing& d) {
    std::swap(frame_, d.frame);
    std::swap(pending_, d.pending);
    std::swap(drawn_, d.drawn);
    std::swap(pendingClear_, d.pendingClear);
    std::swap(drawnClear_, d.drawnClear);
    std::swap(drawnScale_, d.drawnScale);
    std::swap(framePending_, d.framePending);
    std::swap(drawnValid_, d.drawnValid);
    std::swap(unchanged_, d.unchanged);
    std::swap(damage_, d.damage);
}

bool SoftwareRenderer::drawKeptPicture(std::uint64_t key, Size sizePoints, Color4B clearColor,
                                       const std::function<void()>& content, const Rect& dest,
                                       const AffineTransform& toWorld, Color4B color) {
    // A clear that is not opaque would make the picture's pixels differ from an off-screen
    // target read back (that one is unpremultiplied and premultiplied again).
    if (!keptPictures_ || !offscreen_.empty() || !framePending_ || clearColor.a != 255)
        return false;
    const float scale = frame_.scale > 0 ? frame_.scale : 1;
    const int w = std::max(1, static_cast<int>(std::lround(sizePoints.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(sizePoints.height * scale)));
    KeptPicture& k = kept_[key];
    if (k.used)
        return false;  // drawn once already this frame: its pixels are this frame's
    k.used = true;
    if (!k.picture) {
        k.picture = std::make_shared<Premultiplied>();
        k.picture->kept = true;
    }
    Drawing& d = k.drawing;
    std::swap(d.frame.pixels, k.picture->pixels);
    if (d.frame.width != w || d.frame.height != h || d.frame.scale != scale) {
        d.frame.width = w;
        d.frame.height = h;
        d.frame.scale = scale;
        d.frame.pixels.assign(static_cast<size_t>(w) * h, 0);
        d.drawnValid = false;
    }
    d.pending.clear();
    d.pendingClear = clearColor;
    d.framePending = true;
    swapDrawing(d);
    ++keptDepth_;
    content();
    // A new picture of what the frame on the screen showed (the old scene of a fade that has
    // just begun) starts from that frame's pixels and quads, and so draws only what changed
    // since; the pixels are those of its quads either way.
    if (!drawnValid_ && d.drawnValid && !pending_.empty() && !d.drawn.empty() &&
        pending_.front() == d.drawn.front() && d.frame.width == w && d.frame.height == h &&
        d.drawnScale == scale && d.drawnClear == clearColor) {
        frame_.pixels = d.frame.pixels;
        frame_.opaque = d.frame.opaque;
        drawn_ = d.drawn;
        drawnClear_ = d.drawnClear;
        drawnScale_ = d.drawnScale;
        drawnValid_ = true;
    }
    flushFrame();
    --keptDepth_;
    swapDrawing(d);
    std::swap(d.frame.pixels, k.picture->pixels);
    Premultiplied& p = *k.picture;
    if (!d.unchanged || k.serial == 0) {
        // What was made from the old pixels is no longer theirs; a new serial tells the frame
        // that the picture changed although it is the same object.
        static std::uint64_t keptSerials = 0;
        k.serial = (std::uint64_t{1} << 63) | ++keptSerials;
        p.halved.clear();
        p.clear.clear();
        p.drawn.clear();
    }
    p.width = w;
    p.height = h;
    p.opaque = true;
    // Unseen (drawn ahead of the frame that shows it): only kept.
    if (color.a != 0)
        pending_.push_back({{k.serial, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)),
                             dest, toWorld, color},
                            k.picture});
    return true;
}

namespace {

// --- blending a span ----------------------------------------------------------------------
// Every sampler below fills a row of premultiplied texels; one blend puts the row, tinted,
// over the target. SSE2 is part of every x86-64, so the blend works on four pixels at once in
// 16-bit lanes (exactly the scalar arithmetic: x * f / 255 rounded as (t + (t >> 8)) >> 8 with
// t = x * f + 128); other machines take the scalar loop.

#if defined(__SSE2__)
inline __m128i mul255x8(__m128i x, __m128i f) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, f), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
// 255 minus each pixel's alpha, in all four lanes of that pixel.
inline __m128i inverseAlpha(__m128i px) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)),
                                          _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_sub_epi16(_mm_set1_epi16(255), a);
}
// A tint's factors in 16-bit lanes, two pixels' worth.
inline __m128i tintFactors(const Tinter& tint) {
    const auto f16 = [](std::uint32_t v) { return static_cast<short>(v); };
    return tint.colourless ? _mm_set1_epi16(f16(tint.a))
                           : _mm_setr_epi16(f16(tint.r), f16(tint.g), f16(tint.b), f16(tint.a),
                                            f16(tint.r), f16(tint.g), f16(tint.b), f16(tint.a));
}
// Four texels, tinted by f unless untinted, over four target pixels.
inline __m128i over4(__m128i sp, __m128i dp, __m128i f, bool untinted) {
    const __m128i zero = _mm_setzero_si128();
    __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
    if (!untinted) {
        slo = mul255x8(slo, f);
        shi = mul255x8(shi, f);
    }
    const __m128i dlo = mul255x8(_mm_unpacklo_epi8(dp, zero), inverseAlpha(slo));
    const __m128i dhi = mul255x8(_mm_unpackhi_epi8(dp, zero), inverseAlpha(shi));
    return _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
}
#endif

// d[i] = tint(s[i]) over d[i].
[[gnu::noinline]] void blendSpan(std::uint32_t* d, const std::uint32_t* s, int n,
                                 const Tinter& tint) {
    int i = 0;
#if defined(__SSE2__)
    const bool untinted = tint.colourless && tint.a == 255;
    const __m128i f = tintFactors(tint);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Transparent texels leave the target as it is (x * 255 / 255 rounds to x).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xffff)
            continue;
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(sp, dp, f, untinted));
    }
#endif
    for (; i < n; ++i)
        if (s[i] >> 24 != 0)
            d[i] = over(tint(s[i]), d[i]);
}

#if defined(MK_WIDE_VECTORS)
bool haveWideVectors();

// Eight pixels at a time where the processor has AVX2 (most of the last decade's): a cross-fade
// blends every pixel of the frame each frame. The same arithmetic as the SSE2 loop, lane for
// lane; returns how many pixels it did.
[[gnu::target("avx2")]] int blendSpanOverAvx2(std::uint32_t* d, const std::uint32_t* u,
                                              const std::uint32_t* s, int n, const Tinter& tint) {
    const auto f16 = [](std::uint32_t v) { return static_cast<short>(v); };
    const bool untinted = tint.colourless && tint.a == 255;
    const __m256i f = tint.colourless
                          ? _mm256_set1_epi16(f16(tint.a))
                          : _mm256_setr_epi16(f16(tint.r), f16(tint.g), f16(tint.b), f16(tint.a),
                                              f16(tint.r), f16(tint.g), f16(tint.b), f16(tint.a),
                                              f16(tint.r), f16(tint.g), f16(tint.b), f16(tint.a),
                                              f16(tint.r), f16(tint.g), f16(tint.b), f16(tint.a));
    const __m256i zero = _mm256_setzero_si256(), c128 = _mm256_set1_epi16(128),
                  c255 = _mm256_set1_epi16(255);
    // x * k / 255 rounded, as mul255x8; and 255 - alpha in every lane of a pixel, as
    // inverseAlpha. Written out rather than as helpers: an unoptimised build would call them,
    // and a call passing AVX values from a function of another target is not allowed.
#define MK_MUL255(x, k)                                                                  \
    _mm256_srli_epi16(                                                                   \
        _mm256_add_epi16(                                                                \
            _mm256_add_epi16(_mm256_mullo_epi16((x), (k)), c128),                        \
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16((x), (k)), c128), 8)), \
        8)
#define MK_INVERSE_ALPHA(px)                                                                       \
    _mm256_sub_epi16(c255,                                                                         \
                     _mm256_shufflehi_epi16(_mm256_shufflelo_epi16((px), _MM_SHUFFLE(3, 3, 3, 3)), \
                                            _MM_SHUFFLE(3, 3, 3, 3)))
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i));
        // unpack within 128-bit lanes, pack back within them: the pixel order is kept.
        __m256i slo = _mm256_unpacklo_epi8(sp, zero), shi = _mm256_unpackhi_epi8(sp, zero);
        if (!untinted) {
            slo = MK_MUL255(slo, f);
            shi = MK_MUL255(shi, f);
        }
        const __m256i dlo16 = _mm256_unpacklo_epi8(dp, zero),
                      dhi16 = _mm256_unpackhi_epi8(dp, zero);
        const __m256i ilo = MK_INVERSE_ALPHA(slo), ihi = MK_INVERSE_ALPHA(shi);
        const __m256i dlo = MK_MUL255(dlo16, ilo);
        const __m256i dhi = MK_MUL255(dhi16, ihi);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(d + i),
            _mm256_packus_epi16(_mm256_add_epi16(slo, dlo), _mm256_add_epi16(shi, dhi)));
    }
#undef MK_MUL255
#undef MK_INVERSE_ALPHA
    return i;
}
#endif

// As blendSpan, over the pixels `u` rather than those already in `d` (which it replaces).
[[gnu::noinline]] void blendSpanOver(std::uint32_t* d, const std::uint32_t* u,
                                     const std::uint32_t* s, int n, const Tinter& tint) {
    int i = 0;
#if defined(MK_WIDE_VECTORS)
    if (wideVectorsOn && haveWideVectors())
        i = blendSpanOverAvx2(d, u, s, n, tint);
#endif
#if defined(__SSE2__)
    const bool untinted = tint.colourless && tint.a == 255;
    const __m128i f = tintFactors(tint);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), dp);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), over4(sp, dp, f, untinted));
    }
#endif
    for (; i < n; ++i) d[i] = s[i] >> 24 != 0 ? over(tint(s[i]), u[i]) : u[i];
}

// A colour (premultiplied, `keep` = 255 - its alpha) over a span.
[[gnu::noinline]] void fillSpan(std::uint32_t* d, int n, std::uint32_t fill, std::uint32_t keep) {
    if (keep == 0) {
        std::fill(d, d + n, fill);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(fill)), zero);
    for (; i + 4 <= n; i += 4) {
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = _mm_add_epi16(c, mul255x8(_mm_unpacklo_epi8(dp, zero), k));
        const __m128i hi = _mm_add_epi16(c, mul255x8(_mm_unpackhi_epi8(dp, zero), k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = fill + scale(d[i], keep);
}

// --- the quad's setup -----------------------------------------------------------------------

enum class Sampler { Fill, Exact, Area, Bilinear };

// Everything the spans of one quad need, worked out once a quad.
struct Quad {
    // The picture's top-left corner in pixels and the inverse of its edges: u across and v
    // down the picture, both 0..1, as affine functions of the pixel centre.
    double x0 = 0, y0 = 0, e1x = 0, e1y = 0, e2x = 0, e2y = 0, inv = 0;
    double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
    int rowFirst = 0, rowLast = -1, colFirst = 0, colLast = -1;
    Sampler sampler = Sampler::Fill;
    bool halfGrid = false;  // the half-scale case, tried row by row before the area filter
    Premultiplied* tex = nullptr;
    // The texel rectangle the quad shows, clamped to the picture; samples never leave it, so
    // a frame of a sprite sheet does not bleed into its neighbours.
    int sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    double srcX = 0, srcY = 0, sw = 0, sh = 0;
    Tinter tint{};
    std::uint32_t fill = 0, keep = 0;
    // The bilinear sampler's copy: the picture or one averaged down for turned quads.
    const Level* level = nullptr;
    int lx0 = 0, lx1 = 0, ly0 = 0, ly1 = 0;
    double levelScale = 1;
};

// The quad's corners in pixels (`s` pixels per point, `H` the target's height, y down) and the
// rows and columns it may touch; false when it covers nothing.
bool setupQuad(Quad& q, double s, double H, int width, int height, const Rect& dest,
               const AffineTransform& toWorld) {
    auto toPixel = [&](float x, float y) {
        Vec2 w = toWorld.apply({x, y});
        return std::pair<double, double>(w.x * s, H - w.y * s);
    };
    auto [x0, y0] = toPixel(dest.minX(), dest.maxY());
    auto [x1, y1] = toPixel(dest.maxX(), dest.maxY());
    auto [x2, y2] = toPixel(dest.minX(), dest.minY());
    q.x0 = x0, q.y0 = y0;
    q.e1x = x1 - x0, q.e1y = y1 - y0, q.e2x = x2 - x0, q.e2y = y2 - y0;
    const double det = q.e1x * q.e2y - q.e1y * q.e2x;
    if (std::fabs(det) < 1e-12)
        return false;
    q.inv = 1 / det;
    q.dudx = q.e2y * q.inv, q.dudy = -q.e2x * q.inv;
    q.dvdx = -q.e1y * q.inv, q.dvdy = q.e1x * q.inv;
    const double minX = std::min({x0, x1, x2, x1 + q.e2x}),
                 maxX = std::max({x0, x1, x2, x1 + q.e2x});
    const double minY = std::min({y0, y1, y2, y1 + q.e2y}),
                 maxY = std::max({y0, y1, y2, y1 + q.e2y});
    if (!std::isfinite(minX + maxX + minY + maxY + q.inv))
        return false;
    // Clamped while still real numbers: a quad far off the canvas has no int of its own.
    auto index = [](double v, int lo, int hi) {
        return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    q.rowFirst = index(std::floor(minY), 0, height);
    q.rowLast = index(std::ceil(maxY), -1, height - 1);
    q.colFirst = index(std::floor(minX), 0, width);
    q.colLast = index(std::ceil(maxX), -1, width - 1);
    return q.rowFirst <= q.rowLast && q.colFirst <= q.colLast;
}

// Chooses the sampler: a copy where one texel meets one pixel, the 2 x 2 mean on the half-scale
// grid, an area filter where unturned pictures shrink otherwise (one bilinear sample a pixel
// would skip texels, and thin strokes of text fall between the samples), bilinear elsewhere
// (turned quads that shrink read a copy averaged down to where a pixel spans at most one and a
// half texels).
void setupSampler(Quad& q, const Rect& srcPixels, Color4B color) {
    q.tint = {mul255(color.r, color.a), mul255(color.g, color.a), mul255(color.b, color.a), color.a,
              color.r == 255 && color.g == 255 && color.b == 255};
    q.fill = pack(q.tint.r, q.tint.g, q.tint.b, color.a);
    q.keep = 255u - color.a;
    Premultiplied* tex = q.tex;
    if (!tex) {
        q.sampler = Sampler::Fill;
        return;
    }
    q.sx0 = std::clamp(static_cast<int>(std::floor(srcPixels.minX())), 0, tex->width - 1);
    q.sy0 = std::clamp(static_cast<int>(std::floor(srcPixels.minY())), 0, tex->height - 1);
    q.sx1 = std::clamp(static_cast<int>(std::ceil(srcPixels.maxX())) - 1, q.sx0, tex->width - 1);
    q.sy1 = std::clamp(static_cast<int>(std::ceil(srcPixels.maxY())) - 1, q.sy0, tex->height - 1);
    q.srcX = srcPixels.minX(), q.srcY = srcPixels.minY();
    q.sw = srcPixels.size.width, q.sh = srcPixels.size.height;
    const bool axisAligned = q.dudy == 0 && q.dvdx == 0;
    const double stepX = q.dudx * q.sw, stepY = q.dvdy * q.sh;
    if (axisAligned && std::fabs(stepX - 1) < 1e-4 && std::fabs(stepY - 1) < 1e-4) {
        q.sampler = Sampler::Exact;
        return;
    }
    q.halfGrid = axisAligned && std::fabs(stepX - 2) < 1e-4 && std::fabs(stepY - 2) < 1e-4;
    if (axisAligned && (std::fabs(stepX) > 1 + 1e-6 || std::fabs(stepY) > 1 + 1e-6)) {
        q.sampler = Sampler::Area;
        return;
    }
    q.sampler = Sampler::Bilinear;
    int level = 0;
    if (!axisAligned) {
        double texels = std::max(std::hypot(q.dudx * q.sw, q.dvdx * q.sh),
                                 std::hypot(q.dudy * q.sw, q.dvdy * q.sh));
        while (texels > 1.5 && level < 15) {
            texels /= 2;
            ++level;
        }
    }
    q.level = &tex->level(level);
    q.lx0 = q.sx0 >> level, q.lx1 = std::min(q.sx1 >> level, q.level->width - 1);
    q.ly0 = q.sy0 >> level, q.ly1 = std::min(q.sy1 >> level, q.level->height - 1);
    q.levelScale = std::ldexp(1.0, -level);
}

// No picture is this big (texel coordinates become ints while sampling); nor is it a number.
bool sourceInRange(const Rect& src) {
    constexpr float kFar = 1 << 24;
    return std::fabs(src.minX()) < kFar && std::fabs(src.maxX()) < kFar &&
           std::fabs(src.minY()) < kFar && std::fabs(src.maxY()) < kFar;
}

// A whole picture of even sides drawn at exactly half its size, its corner on a pixel corner:
// every pixel is the mean of one 2 x 2 block (what halfSpan gives), which is the picture's
// halved copy texel for texel.
bool onHalvedCopy(const Quad& q) {
    if (!q.tex || q.sampler != Sampler::Area || !q.halfGrid || q.e1y != 0 || q.e2x != 0)
        return false;
    const int w = q.tex->width, h = q.tex->height;
    if (w % 2 != 0 || h % 2 != 0 || q.srcX != 0 || q.srcY != 0 || q.sw != w || q.sh != h)
        return false;
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
    return std::fabs(q.e1x - w / 2.0) < 1e-6 * w && std::fabs(q.e2y - h / 2.0) < 1e-6 * h &&
           whole(q.x0) && whole(q.y0);
}

// --- one span function per sampler ----------------------------------------------------------
// (kept out of line, so that a profile shows what each sampler costs)
// Each reads the texels of pixels xs .. xs + n - 1 of a row, whose first pixel centre maps to
// texel coordinates (tx, ty) (texel centres at whole numbers), and returns the row of
// premultiplied samples (in `line`, or straight from the picture).

[[gnu::noinline]] const std::uint32_t* exactSpan(const Quad& q, double tx, double ty, int n,
                                                 std::vector<std::uint32_t>& line) {
    const int ix = static_cast<int>(std::floor(tx + 0.5));
    const int iy = std::clamp(static_cast<int>(std::floor(ty + 0.5)), q.sy0, q.sy1);
    const std::uint32_t* row = q.tex->pixels.data() + static_cast<size_t>(iy) * q.tex->width;
    if (ix >= q.sx0 && ix + n - 1 <= q.sx1)
        return row + ix;  // the whole span inside the picture: read in place
    line.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        line[static_cast<size_t>(i)] = row[std::clamp(ix + i, q.sx0, q.sx1)];
    return line.data();
}

// The halved copy read in place, for a quad onHalvedCopy accepts.
[[gnu::noinline]] const std::uint32_t* halvedSpan(const Quad& q, double tx, double ty, int n,
                                                  std::vector<std::uint32_t>& line) {
    const Level& half = q.tex->halved[0];
    const int ix = static_cast<int>(std::floor(tx)) / 2;
    const int iy = std::clamp(static_cast<int>(std::floor(ty)) / 2, 0, half.height - 1);
    const std::uint32_t* row = half.pixels.data() + static_cast<size_t>(iy) * half.width;
    if (ix >= 0 && ix + n <= half.width)
        return row + ix;
    line.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        line[static_cast<size_t>(i)] = row[std::clamp(ix + i, 0, half.width - 1)];
    return line.data();
}

// Half scale on the texel grid, the common case of pictures authored at twice their size:
// every pixel is the mean of a 2 x 2 block, which is what bilinear sampling gives there,
// without the weights. Null where the row is off the grid (the area filter takes it).
[[gnu::noinline]] const std::uint32_t* halfSpan(const Quad& q, double tx, double ty, int n,
                                                std::vector<std::uint32_t>& line) {
    if (std::fabs(tx - std::floor(tx) - 0.5) >= 1.0 / 512 ||
        std::fabs(ty - std::floor(ty) - 0.5) >= 1.0 / 512)
        return nullptr;
    int ix = static_cast<int>(std::floor(tx));
    const int iy = static_cast<int>(std::floor(ty));
    if (iy < q.sy0 || iy + 1 > q.sy1)
        return nullptr;
    const int stride = q.tex->width;
    const std::uint32_t* r0 = q.tex->pixels.data() + static_cast<size_t>(iy) * stride;
    const std::uint32_t* r1 = r0 + stride;
    line.resize(static_cast<size_t>(n));
    std::uint32_t* out = line.data();
    for (int i = 0; i < n; ++i, ix += 2) {
        const int a0 = std::clamp(ix, q.sx0, q.sx1), a1 = std::clamp(ix + 1, q.sx0, q.sx1);
        out[i] = mean4(r0[a0], r0[a1], r1[a0], r1[a1]);
    }
    return out;
}

// The area filter: the row's taps were worked out once a quad (separable), so a span blends
// the source rows of this pixel row into one texel row, then the columns of each pixel.
struct AreaTaps {
    std::vector<Taps> cols, rows;
    std::vector<std::uint16_t> colWeights, rowWeights;
    std::vector<std::uint32_t> blendedRow;
    // The columns' taps laid out for four pixels at a time: tap t of column c at t * columns
    // + c, every column with `most` taps (the missing ones repeat the last texel at weight 0),
    // the weight in each of the four channel lanes.
    int most = 0;
    std::vector<std::int32_t> tapTexel;
    std::vector<std::uint64_t> tapWeight;
};

void setupArea(const Quad& q, AreaTaps& a) {
    const double u0 = (-q.x0 * q.e2y) * q.inv + q.dudx * (q.colFirst + 0.5);
    boxTaps(q.srcX + u0 * q.sw, q.dudx * q.sw, q.colLast - q.colFirst + 1, q.sx0, q.sx1, a.cols,
            a.colWeights);
    const double py0 = q.rowFirst + 0.5;
    const double v0 = (q.e1x * (py0 - q.y0) + q.e1y * q.x0) * q.inv;
    boxTaps(q.srcY + v0 * q.sh, q.dvdy * q.sh, q.rowLast - q.rowFirst + 1, q.sy0, q.sy1, a.rows,
            a.rowWeights);
    const std::size_t columns = a.cols.size();
    a.most = 0;
    for (const Taps& c : a.cols) a.most = std::max(a.most, c.count);
    a.tapTexel.resize(columns * static_cast<std::size_t>(a.most));
    a.tapWeight.resize(columns * static_cast<std::size_t>(a.most));
    for (std::size_t c = 0; c < columns; ++c) {
        const Taps& taps = a.cols[c];
        for (int t = 0; t < a.most; ++t) {
            const bool has = t < taps.count;
            const std::size_t at = static_cast<std::size_t>(t) * columns + c;
            a.tapTexel[at] = taps.first + (has ? t : taps.count - 1);
            const std::uint64_t w = has ? a.colWeights[static_cast<size_t>(taps.offset + t)] : 0;
            a.tapWeight[at] = w * 0x0001000100010001ull;
        }
    }
}

[[gnu::noinline]] const std::uint32_t* areaSpan(const Quad& q, AreaTaps& a, int y, int xs, int n,
                                                std::vector<std::uint32_t>& line) {
    const std::uint32_t* texels = q.tex->pixels.data();
    const int stride = q.tex->width;
    const Taps& vt = a.rows[static_cast<size_t>(y - q.rowFirst)];
    const Taps& left = a.cols[static_cast<size_t>(xs - q.colFirst)];
    const Taps& right = a.cols[static_cast<size_t>(xs + n - 1 - q.colFirst)];
    const int cmin = std::min(left.first, right.first);
    const int cmax = std::max(left.first + left.count, right.first + right.count) - 1;
    // The texel row this pixel row sees, its source rows already blended.
    const std::uint32_t* src;
    if (vt.count == 1) {
        src = texels + static_cast<size_t>(vt.first) * stride + cmin;
    } else {
        a.blendedRow.resize(static_cast<size_t>(cmax - cmin + 1));
        const std::uint16_t* w = &a.rowWeights[static_cast<size_t>(vt.offset)];
        const std::uint32_t* top = texels + static_cast<size_t>(vt.first) * stride;
        std::uint32_t* out = a.blendedRow.data() - cmin;
        int k = cmin;
#if defined(__SSE2__)
        // Four texel columns at a time in 16-bit lanes; the weights sum to 256, so every sum
        // stays below 65536 and this is exactly the scalar sum.
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
        for (; k + 4 <= cmax + 1; k += 4) {
            __m128i lo = zero, hi = zero;
            const std::uint32_t* col = top + k;
            for (int j = 0; j < vt.count; ++j, col += stride) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col));
                const __m128i wj = _mm_set1_epi16(static_cast<short>(w[j]));
                lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wj));
                hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wj));
            }
            lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; k <= cmax; ++k) {
            WeightedSum sum;
            const std::uint32_t* col = top + k;
            for (int j = 0; j < vt.count; ++j, col += stride) sum.add(*col, w[j]);
            out[k] = sum.pixel();
        }
        src = a.blendedRow.data();
    }
    line.resize(static_cast<size_t>(n));
    const Taps* ct = &a.cols[static_cast<size_t>(xs - q.colFirst)];
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each with its own taps (see AreaTaps); the sums are exactly the
    // scalar ones.
    {
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
        const std::size_t columns = a.cols.size();
        const std::size_t first = static_cast<std::size_t>(xs - q.colFirst);
        const std::uint32_t* row = src - cmin;
        for (; i + 4 <= n; i += 4, ct += 4) {
            __m128i lo = zero, hi = zero;
            for (int t = 0; t < a.most; ++t) {
                const std::size_t at = static_cast<std::size_t>(t) * columns + first + i;
                const std::int32_t* k = &a.tapTexel[at];
                const __m128i p =
                    _mm_setr_epi32(static_cast<int>(row[k[0]]), static_cast<int>(row[k[1]]),
                                   static_cast<int>(row[k[2]]), static_cast<int>(row[k[3]]));
                const auto* w = reinterpret_cast<const __m128i*>(&a.tapWeight[at]);
                lo = _mm_add_epi16(lo,
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_loadu_si128(w)));
                hi = _mm_add_epi16(
                    hi, _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_loadu_si128(w + 1)));
            }
            lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line.data() + i), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < n; ++i, ++ct) {
        WeightedSum sum;
        const std::uint32_t* at = src + (ct->first - cmin);
        const std::uint16_t* w = &a.colWeights[static_cast<size_t>(ct->offset)];
        for (int t = 0; t < ct->count; ++t) sum.add(at[t], w[t]);
        line[static_cast<size_t>(i)] = sum.pixel();
    }
    return line.data();
}

#if defined(MK_WIDE_VECTORS)
bool haveWideVectors() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// Each pixel's weight in its four channel lanes, in the order unpacklo/hi_epi8 leave the
// pixels (0, 1, 4, 5 and 2, 3, 6, 7).
[[gnu::target("avx2"), gnu::always_inline]] inline void spread8(__m256i w, __m256i& lo,
                                                                __m256i& hi) {
    const __m256i twice = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    lo = _mm256_unpacklo_epi32(twice, twice);
    hi = _mm256_unpackhi_epi32(twice, twice);
}

// Bilinear weights of sixteen channels (weights that sum to 256) applied to their four texels.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i sample8(__m256i p00, __m256i p01,
                                                                   __m256i p10, __m256i p11,
                                                                   __m256i wx, __m256i wy) {
    const __m256i w256 = _mm256_set1_epi16(256), half = _mm256_set1_epi16(128);
    const __m256i w11 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(wx, wy), half), 8);
    const __m256i w01 = _mm256_sub_epi16(wx, w11), w10 = _mm256_sub_epi16(wy, w11);
    const __m256i w00 = _mm256_add_epi16(_mm256_sub_epi16(_mm256_sub_epi16(w256, wx), wy), w11);
    __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(p00, w00), _mm256_mullo_epi16(p01, w01));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(p10, w10));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(p11, w11));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
}

// A turned picture's bilinear samples eight at a time: the arithmetic of the 128-bit loop in
// bilinearSpan, pixel for pixel, in 32-bit positions (the caller checks that every position of
// the span fits). Returns how many pixels it sampled (a multiple of eight) and moves fx and fy
// past them.
[[gnu::target("avx2")]] int turnedBilinear8(const Quad& q, std::int64_t& fx, std::int64_t& fy,
                                            std::int64_t fdx, std::int64_t fdy, int n,
                                            std::uint32_t* out) {
    const auto* texels = reinterpret_cast<const int*>(q.level->pixels.data());
    const auto* clear = reinterpret_cast<const int*>(q.level->clear.data());
    const int stride = q.level->width;
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i dx = _mm256_set1_epi32(static_cast<int>(fdx)),
                  dy = _mm256_set1_epi32(static_cast<int>(fdy));
    const __m256i minX = _mm256_set1_epi32(q.lx0 << 16), maxX = _mm256_set1_epi32(q.lx1 << 16);
    const __m256i minY = _mm256_set1_epi32(q.ly0 << 16), maxY = _mm256_set1_epi32(q.ly1 << 16);
    const __m256i lastX = _mm256_set1_epi32(q.lx1), lastY = _mm256_set1_epi32(q.ly1);
    const __m256i strideV = _mm256_set1_epi32(stride), one = _mm256_set1_epi32(1);
    const __m256i columns = _mm256_set1_epi32(q.level->clearColumns);
    const __m256i byteMask = _mm256_set1_epi32(0xff), zero = _mm256_setzero_si256();
    __m256i x =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fx)), _mm256_mullo_epi32(steps, dx));
    __m256i y =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fy)), _mm256_mullo_epi32(steps, dy));
    const __m256i dx8 = _mm256_slli_epi32(dx, 3), dy8 = _mm256_slli_epi32(dy, 3);
    int i = 0;
    for (; i + 8 <= n; i += 8, x = _mm256_add_epi32(x, dx8), y = _mm256_add_epi32(y, dy8)) {
        const __m256i cx = _mm256_min_epi32(_mm256_max_epi32(x, minX), maxX);
        const __m256i cy = _mm256_min_epi32(_mm256_max_epi32(y, minY), maxY);
        const __m256i ix = _mm256_srli_epi32(cx, 16), iy = _mm256_srli_epi32(cy, 16);
        // All eight in transparent blocks (with their ring): nothing to read.
        const __m256i block = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_srli_epi32(iy, 2), columns), _mm256_srli_epi32(ix, 2));
        const __m256i isClear = _mm256_and_si256(_mm256_i32gather_epi32(clear, block, 1), byteMask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(isClear, zero)) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), zero);
            continue;
        }
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, strideV), ix);
        const __m256i right = _mm256_and_si256(_mm256_cmpgt_epi32(lastX, ix), one);
        const __m256i down = _mm256_and_si256(_mm256_cmpgt_epi32(lastY, iy), strideV);
        const __m256i p00 = _mm256_i32gather_epi32(texels, at, 4);
        const __m256i p01 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(at, right), 4);
        const __m256i atDown = _mm256_add_epi32(at, down);
        const __m256i p10 = _mm256_i32gather_epi32(texels, atDown, 4);
        const __m256i p11 = _mm256_i32gather_epi32(texels, _mm256_add_epi32(atDown, right), 4);
        __m256i wxLo, wxHi, wyLo, wyHi;
        spread8(_mm256_and_si256(_mm256_srli_epi32(cx, 8), byteMask), wxLo, wxHi);
        spread8(_mm256_and_si256(_mm256_srli_epi32(cy, 8), byteMask), wyLo, wyHi);
        const __m256i lo =
            sample8(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p01, zero),
                    _mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p11, zero), wxLo, wyLo);
        const __m256i hi =
            sample8(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p01, zero),
                    _mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p11, zero), wxHi, wyHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    fx += fdx * i;
    fy += fdy * i;
    return i;
}
#endif

// Bilinear, in 16.16 fixed point stepped by whole numbers along the span.
[[gnu::noinline]] const std::uint32_t* bilinearSpan(const Quad& q, double tx, double ty, int n,
                                                    std::vector<std::uint32_t>& line) {
    auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 65536.0)); };
    std::int64_t fx = fixed((tx + 0.5) * q.levelScale - 0.5);
    std::int64_t fy = fixed((ty + 0.5) * q.levelScale - 0.5);
    const std::int64_t fdx = fixed(q.dudx * q.sw * q.levelScale);
    const std::int64_t fdy = fixed(q.dvdx * q.sh * q.levelScale);
    const std::int64_t minFx = std::int64_t(q.lx0) << 16, maxFx = std::int64_t(q.lx1) << 16;
    const std::int64_t minFy = std::int64_t(q.ly0) << 16, maxFy = std::int64_t(q.ly1) << 16;
    const std::uint32_t* texels = q.level->pixels.data();
    const int stride = q.level->width;
    line.resize(static_cast<size_t>(n));
    std::uint32_t* out = line.data();
    // Where each pixel reads: its top-left texel (offset into the picture), the column step to
    // the right-hand texel and the row step down (0 at the picture's last column or row), and
    // the weights of the right-hand and lower texels, 0 to 255.
    auto tap = [&](std::int64_t x, std::int64_t y, int& at, int& right, int& down,
                   std::uint32_t& wx, std::uint32_t& wy) {
        const std::int64_t cx = std::clamp(x, minFx, maxFx), cy = std::clamp(y, minFy, maxFy);
        const int ix = static_cast<int>(cx >> 16), iy = static_cast<int>(cy >> 16);
        wx = static_cast<std::uint32_t>((cx >> 8) & 0xff);
        wy = static_cast<std::uint32_t>((cy >> 8) & 0xff);
        at = iy * stride + ix;
        right = ix < q.lx1 ? 1 : 0;
        down = iy < q.ly1 ? stride : 0;
    };
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: with weights that sum to 256 every partial sum
    // stays below 65536, so this is exactly the scalar arithmetic below.
    const __m128i zero = _mm_setzero_si128();
    const __m128i w256 = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
    // The weights of two pixels, each in its pixel's four lanes.
    auto lanes = [](std::uint32_t a, std::uint32_t b) {
        const __m128i v = _mm_cvtsi32_si128(static_cast<int>(a | (b << 16)));
        const __m128i twice = _mm_unpacklo_epi16(v, v);
        return _mm_unpacklo_epi32(twice, twice);
    };
    auto sample2 = [&](__m128i p00, __m128i p01, __m128i p10, __m128i p11, __m128i wx, __m128i wy) {
        const __m128i w11 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(wx, wy), half), 8);
        const __m128i w01 = _mm_sub_epi16(wx, w11), w10 = _mm_sub_epi16(wy, w11);
        const __m128i w00 = _mm_add_epi16(_mm_sub_epi16(_mm_sub_epi16(w256, wx), wy), w11);
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(p00, w00), _mm_mullo_epi16(p01, w01));
        sum = _mm_add_epi16(sum, _mm_mullo_epi16(p10, w10));
        sum = _mm_add_epi16(sum, _mm_mullo_epi16(p11, w11));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    if (fdy == 0) {
        // Unturned: the whole span reads the same two texel rows with the same weight.
        const std::int64_t cy = std::clamp(fy, minFy, maxFy);
        const int iy = static_cast<int>(cy >> 16);
        const __m128i wy = _mm_set1_epi16(static_cast<short>((cy >> 8) & 0xff));
        const std::uint32_t* r0 = texels + static_cast<size_t>(iy) * stride;
        const std::uint32_t* r1 = iy < q.ly1 ? r0 + stride : r0;
        for (; i + 4 <= n; i += 4) {
            int ix[4], ix1[4];
            std::uint32_t wx[4];
            for (int k = 0; k < 4; ++k, fx += fdx) {
                const std::int64_t cx = std::clamp(fx, minFx, maxFx);
                ix[k] = static_cast<int>(cx >> 16);
                ix1[k] = ix[k] < q.lx1 ? ix[k] + 1 : ix[k];
                wx[k] = static_cast<std::uint32_t>((cx >> 8) & 0xff);
            }
            auto gather = [&](const std::uint32_t* row, const int* at) {
                return _mm_setr_epi32(static_cast<int>(row[at[0]]), static_cast<int>(row[at[1]]),
                                      static_cast<int>(row[at[2]]), static_cast<int>(row[at[3]]));
            };
            const __m128i p00 = gather(r0, ix), p01 = gather(r0, ix1), p10 = gather(r1, ix),
                          p11 = gather(r1, ix1);
            const __m128i lo = sample2(_mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p01, zero),
                                       _mm_unpacklo_epi8(p10, zero), _mm_unpacklo_epi8(p11, zero),
                                       lanes(wx[0], wx[1]), wy);
            const __m128i hi = sample2(_mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p01, zero),
                                       _mm_unpackhi_epi8(p10, zero), _mm_unpackhi_epi8(p11, zero),
                                       lanes(wx[2], wx[3]), wy);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        }
    }
    // Turned pictures (rays, say) are often mostly transparent: four samples whose texels all
    // are give nothing, without reading them.
    if (fdy != 0) {
        q.level->makeClearBlocks();
#if defined(MK_WIDE_VECTORS)
        // Eight at a time where every position of the span fits in 32 bits.
        auto fits = [](std::int64_t v) {
            return v > -(std::int64_t{1} << 30) && v < (std::int64_t{1} << 30);
        };
        if (wideVectorsOn && haveWideVectors() && fits(fx) && fits(fy) && fits(fx + fdx * n) &&
            fits(fy + fdy * n) && fits(fdx * 8) && fits(fdy * 8) &&
            (std::int64_t{q.lx1} << 16) < (std::int64_t{1} << 30) &&
            (std::int64_t{q.ly1} << 16) < (std::int64_t{1} << 30))
            i = turnedBilinear8(q, fx, fy, fdx, fdy, n, out);
#endif
    }
    for (; i + 4 <= n; i += 4) {
        int at[4], right[4], down[4];
        std::uint32_t wx[4], wy[4];
        bool clear = true;
        for (int k = 0; k < 4; ++k, fx += fdx, fy += fdy) {
            tap(fx, fy, at[k], right[k], down[k], wx[k], wy[k]);
            clear = clear && q.level->clearAt(static_cast<int>(std::clamp(fx, minFx, maxFx) >> 16),
                                              static_cast<int>(std::clamp(fy, minFy, maxFy) >> 16));
        }
        if (clear) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), zero);
            continue;
        }
        auto gather = [&](int dx, int dy) {
            auto t = [&](int k) {
                return static_cast<int>(texels[at[k] + (dx ? right[k] : 0) + (dy ? down[k] : 0)]);
            };
            return _mm_setr_epi32(t(0), t(1), t(2), t(3));
        };
        const __m128i p00 = gather(0, 0), p01 = gather(1, 0), p10 = gather(0, 1),
                      p11 = gather(1, 1);
        const __m128i lo = sample2(_mm_unpacklo_epi8(p00, zero), _mm_unpacklo_epi8(p01, zero),
                                   _mm_unpacklo_epi8(p10, zero), _mm_unpacklo_epi8(p11, zero),
                                   lanes(wx[0], wx[1]), lanes(wy[0], wy[1]));
        const __m128i hi = sample2(_mm_unpackhi_epi8(p00, zero), _mm_unpackhi_epi8(p01, zero),
                                   _mm_unpackhi_epi8(p10, zero), _mm_unpackhi_epi8(p11, zero),
                                   lanes(wx[2], wx[3]), lanes(wy[2], wy[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i, fx += fdx, fy += fdy) {
        int at = 0, right = 0, down = 0;
        std::uint32_t wx = 0, wy = 0;
        tap(fx, fy, at, right, down, wx, wy);
        const std::uint32_t p00 = texels[at], p01 = texels[at + right], p10 = texels[at + down],
                            p11 = texels[at + down + right];
        // Weights that sum to exactly 256.
        const std::uint32_t w11 = (wx * wy + 128) >> 8, w01 = wx - w11, w10 = wy - w11,
                            w00 = 256 - wx - wy + w11;
        const std::uint32_t rb = (p00 & kLanes) * w00 + (p01 & kLanes) * w01 +
                                 (p10 & kLanes) * w10 + (p11 & kLanes) * w11 + 0x00800080u;
        const std::uint32_t ag = ((p00 >> 8) & kLanes) * w00 + ((p01 >> 8) & kLanes) * w01 +
                                 ((p10 >> 8) & kLanes) * w10 + ((p11 >> 8) & kLanes) * w11 +
                                 0x00800080u;
        out[i] = ((rb >> 8) & kLanes) | (ag & ~kLanes);
    }
    return out;
}

// The pixels [xs, xe] of row y that the quad covers (pixel centres inside it); false when none.
bool rowSpan(const Quad& q, int y, int& xs, int& xe) {
    const double py = y + 0.5;
    const double ua = (-q.x0 * q.e2y - (py - q.y0) * q.e2x) * q.inv;
    const double va = (q.e1x * (py - q.y0) + q.e1y * q.x0) * q.inv;
    double lo = q.colFirst + 0.5, hi = q.colLast + 1.5;
    spanOf(ua, q.dudx, lo, hi);
    spanOf(va, q.dvdx, lo, hi);
    if (!(lo < hi))
        return false;
    xs = std::max(q.colFirst, static_cast<int>(std::ceil(lo - 0.5)));
    xe = std::min(q.colLast, static_cast<int>(std::ceil(hi - 0.5)) - 1);
    return xs <= xe;
}

// The texel coordinates of pixel xs's centre on row y, texel centres at whole numbers: where
// the row's sampling starts.
void spanStart(const Quad& q, int y, int xs, double& tx, double& ty) {
    const double py = y + 0.5, px = xs + 0.5;
    const double u = (-q.x0 * q.e2y - (py - q.y0) * q.e2x) * q.inv + q.dudx * px;
    const double v = (q.e1x * (py - q.y0) + q.e1y * q.x0) * q.inv + q.dvdx * px;
    tx = q.srcX + u * q.sw - 0.5;
    ty = q.srcY + v * q.sh - 0.5;
}

}  // namespace

void SoftwareRenderer::drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                                const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0 || dest.size.width == 0 || dest.size.height == 0)
        return;
    if (texture && texture->empty())
        return;
    std::shared_ptr<Premultiplied> picture = texture ? premultipliedOf(*texture) : nullptr;
    if (picture) {
        // Drawn at half on the texel grid, a picture needs only its halved copy (a quarter of
        // its memory); the full one goes until something draws it at another size.
        Canvas& c = target();
        Quad q;
        if (sourceInRange(srcPixels) &&
            setupQuad(q, c.scale, c.height, c.width, c.height, dest, toWorld)) {
            q.tex = picture.get();
            setupSampler(q, srcPixels, color);
            if (drawnCopies_ && onHalvedCopy(q)) {
                picture->level(1);
                if (!picture->fullWanted && texture->canReload())
                    std::vector<std::uint32_t>().swap(picture->pixels);
            } else {
                picture->fullWanted = true;
                restoreFull(*texture, *picture);
            }
        }
    }
    if (offscreen_.empty() && framePending_) {
        pending_.push_back({{texture ? texture->serial() : 0, srcPixels, dest, toWorld, color},
                            std::move(picture)});
        return;
    }
    drawNow(target(), picture.get(), srcPixels, dest, toWorld, color);
}

namespace {

std::uint64_t drawnCopyClock = 0;  // frames drawn, by every CPU renderer

// The picture's copy for this quad's place, or null when the quad moves; a place seen for the
// first time is only noted. Copies not drawn for a second go, and a picture keeps a few.
DrawnCopy* drawnCopyFor(Premultiplied& picture, const Quad& q, const Rect& src, int canvasWidth,
                        int canvasHeight) {
    constexpr std::uint64_t kUnusedFrames = 45;
    constexpr std::size_t kMostCopies = 6;
    DrawnCopy key;
    key.x0 = q.x0, key.y0 = q.y0, key.e1x = q.e1x, key.e1y = q.e1y, key.e2x = q.e2x,
    key.e2y = q.e2y;
    key.src = src;
    key.canvasWidth = canvasWidth, key.canvasHeight = canvasHeight;
    auto& copies = picture.drawn;
    for (DrawnCopy& c : copies)
        if (c.same(key)) {
            const bool again = c.filled || c.lastUse != drawnCopyClock;
            c.lastUse = drawnCopyClock;
            return again ? &c : nullptr;
        }
    copies.erase(std::remove_if(
                     copies.begin(), copies.end(),
                     [](const DrawnCopy& c) { return c.lastUse + kUnusedFrames < drawnCopyClock; }),
                 copies.end());
    if (copies.size() >= kMostCopies)
        copies.erase(std::min_element(
            copies.begin(), copies.end(),
            [](const DrawnCopy& a, const DrawnCopy& b) { return a.lastUse < b.lastUse; }));
    key.lastUse = drawnCopyClock;
    copies.push_back(std::move(key));
    return nullptr;
}

// For a quad that is hidden this frame: its copy to make now, or null (made already, or a place
// seen for the first time, which is only noted, as a quad that moves on needs none).
DrawnCopy* copyToPrime(Premultiplied& picture, const Quad& q, const Rect& src, int canvasWidth,
                       int canvasHeight) {
    DrawnCopy key;
    key.x0 = q.x0, key.y0 = q.y0, key.e1x = q.e1x, key.e1y = q.e1y, key.e2x = q.e2x,
    key.e2y = q.e2y;
    key.src = src;
    key.canvasWidth = canvasWidth, key.canvasHeight = canvasHeight;
    for (DrawnCopy& c : picture.drawn)
        if (c.same(key)) {
            c.lastUse = drawnCopyClock;
            return c.filled ? nullptr : &c;
        }
    drawnCopyFor(picture, q, src, canvasWidth, canvasHeight);
    return nullptr;
}

void fillDrawnCopy(DrawnCopy& copy, const Quad& q, AreaTaps& area,
                   std::vector<std::uint32_t>& line) {
    const std::size_t rows = static_cast<std::size_t>(q.rowLast - q.rowFirst + 1);
    copy.rowFirst = q.rowFirst;
    copy.xs.assign(rows, 0);
    copy.count.assign(rows, 0);
    copy.at.assign(rows, -1);
    copy.samples.clear();
    for (int y = q.rowFirst; y <= q.rowLast; ++y) {
        int xs = 0, xe = 0;
        if (!rowSpan(q, y, xs, xe))
            continue;
        double tx = 0, ty = 0;
        spanStart(q, y, xs, tx, ty);
        const int n = xe - xs + 1;
        const std::uint32_t* samples = nullptr;
        if (q.sampler == Sampler::Area) {
            if (q.halfGrid)
                samples = halfSpan(q, tx, ty, n, line);
            if (!samples)
                samples = areaSpan(q, area, y, xs, n, line);
        } else {
            samples = bilinearSpan(q, tx, ty, n, line);
        }
        const std::size_t r = static_cast<std::size_t>(y - q.rowFirst);
        copy.xs[r] = xs;
        copy.count[r] = n;
        copy.at[r] = static_cast<int>(copy.samples.size());
        copy.samples.insert(copy.samples.end(), samples, samples + n);
    }
    copy.filled = true;
}

// The copy's rows from `rowFirst` to `rowLast` blended onto the canvas (`width` pixels a row),
// within `clip` when one is given.
void blendDrawnCopy(const DrawnCopy& copy, std::uint32_t* pixels, int width, int rowFirst,
                    int rowLast, const SoftwareRenderer::PixelBox* clip, const Tinter& tint) {
    for (int y = rowFirst; y <= rowLast; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - copy.rowFirst);
        if (copy.at[r] < 0)
            continue;
        const int xs = copy.xs[r], xe = xs + copy.count[r] - 1;
        const int from = clip ? std::max(xs, clip->x0) : xs;
        const int to = clip ? std::min(xe, clip->x1 - 1) : xe;
        if (from > to)
            continue;
        blendSpan(&pixels[static_cast<size_t>(y) * width + from],
                  &copy.samples[static_cast<size_t>(copy.at[r] + (from - xs))], to - from + 1,
                  tint);
    }
}

}  // namespace

void SoftwareRenderer::drawNow(Canvas& c, Premultiplied* picture, const Rect& srcPixels,
                               const Rect& dest, const AffineTransform& toWorld, Color4B color,
                               const PixelBox* clip, const Premultiplied* under) {
    if (picture && !sourceInRange(srcPixels))
        return;
    Quad q;
    if (!setupQuad(q, c.scale, c.height, c.width, c.height, dest, toWorld))
        return;
    int rowFirst = q.rowFirst, rowLast = q.rowLast;
    if (clip) {
        rowFirst = std::max(rowFirst, clip->y0);
        rowLast = std::min(rowLast, clip->y1 - 1);
        if (rowFirst > rowLast || q.colFirst >= clip->x1 || q.colLast < clip->x0)
            return;
    }
    ++quads_;
    q.tex = picture;
    setupSampler(q, srcPixels, color);
    static thread_local AreaTaps area;
    static thread_local std::vector<std::uint32_t> line;
    // drawQuad made the halved copy (and may have let the full one go) for such a quad.
    const bool halved = drawnCopies_ && onHalvedCopy(q) && !picture->halved.empty();
    if (!halved && picture && picture->pixels.empty())
        return;  // never: drawQuad restores the full copy for every other quad
    DrawnCopy* copy = nullptr;
    if (drawnCopies_ && !halved && picture && !picture->kept && q.sampler != Sampler::Exact &&
        q.sampler != Sampler::Fill)
        copy = drawnCopyFor(*picture, q, srcPixels, c.width, c.height);
    if (copy && copy->filled) {
        blendDrawnCopy(*copy, c.pixels.data(), c.width, rowFirst, rowLast, clip, q.tint);
        return;
    }
    if (q.sampler == Sampler::Area && !halved)
        setupArea(q, area);
    if (copy) {
        // Seen here before: every row of the quad is sampled once into the copy.
        fillDrawnCopy(*copy, q, area, line);
        if (copy->filled) {
            drawNow(c, picture, srcPixels, dest, toWorld, color, clip);
            --quads_;
            return;
        }
    }

    for (int y = rowFirst; y <= rowLast; ++y) {
        int xs = 0, xe = 0;
        if (!rowSpan(q, y, xs, xe))
            continue;
        // Within a clip the row's samples are still those of its whole span (samplers step
        // along it), so a part drawn again has exactly the pixels of the whole.
        int from = xs, to = xe;
        if (clip) {
            from = std::max(xs, clip->x0);
            to = std::min(xe, clip->x1 - 1);
            if (from > to)
                continue;
        }
        std::uint32_t* d = &c.pixels[static_cast<size_t>(y) * c.width + from];
        const int n = to - from + 1;
        if (q.sampler == Sampler::Fill) {
            fillSpan(d, n, q.fill, q.keep);
            continue;
        }
        double tx = 0, ty = 0;
        spanStart(q, y, xs, tx, ty);
        const int whole = xe - xs + 1;
        const std::uint32_t* samples = nullptr;
        switch (q.sampler) {
            case Sampler::Exact:
                samples = exactSpan(q, tx, ty, whole, line);
                if (under) {
                    static thread_local std::vector<std::uint32_t> underLine;
                    Quad u = q;
                    u.tex = const_cast<Premultiplied*>(under);
                    const std::uint32_t* below = exactSpan(u, tx, ty, whole, underLine);
                    blendSpanOver(d, below + (from - xs), samples + (from - xs), n, q.tint);
                    continue;
                }
                // An opaque picture drawn as it is replaces what lies under it.
                if (q.tex->opaque && q.tint.colourless && q.tint.a == 255) {
                    std::memcpy(d, samples + (from - xs), static_cast<size_t>(n) * sizeof *d);
                    continue;
                }
                break;
            case Sampler::Area:
                if (halved) {
                    samples = halvedSpan(q, tx, ty, whole, line);
                    break;
                }
                if (q.halfGrid)
                    samples = halfSpan(q, tx, ty, whole, line);
                // The area filter's taps belong to columns, so it samples the clip alone.
                if (!samples) {
                    samples = areaSpan(q, area, y, from, n, line);
                    blendSpan(d, samples, n, q.tint);
                    continue;
                }
                break;
            case Sampler::Bilinear:
                samples = bilinearSpan(q, tx, ty, whole, line);
                break;
            case Sampler::Fill:
                break;
        }
        blendSpan(d, samples + (from - xs), n, q.tint);
    }
}

bool SoftwareRenderer::coversFrameOpaquely(const PendingQuad& p) {
    if (p.color.a != 255)
        return false;
    if (p.picture && !p.picture->opaque)
        return false;
    return coversFrame(p);
}

bool SoftwareRenderer::blendsOverKept(const PendingQuad& lower, const PendingQuad& upper) {
    if (!lower.picture || !upper.picture || !lower.picture->kept || !upper.picture->kept)
        return false;
    if (lower.color != Color4B(255, 255, 255, 255) || upper.color.r != 255 ||
        upper.color.g != 255 || upper.color.b != 255)
        return false;
    if (lower.src != upper.src || lower.dest != upper.dest || !(lower.toWorld == upper.toWorld) ||
        lower.picture->width != upper.picture->width ||
        lower.picture->height != upper.picture->height)
        return false;
    if (!coversFrameOpaquely(lower) || !coversFrame(upper))
        return false;
    Quad q;
    if (!setupQuad(q, frame_.scale, frame_.height, frame_.width, frame_.height, upper.dest,
                   upper.toWorld))
        return false;
    q.tex = upper.picture.get();
    setupSampler(q, upper.src, upper.color);
    return q.sampler == Sampler::Exact;
}

std::size_t SoftwareRenderer::quadsHidden() {
    // Only what lies above the topmost quad that hides the whole frame can be seen.
    std::size_t first = pending_.size();
    while (first > 0 && !coversFrameOpaquely(pending_[first - 1])) --first;
    if (first > 0)
        --first;  // that quad replaces every pixel: nothing below it, not even the clear
    return first;
}

void SoftwareRenderer::primeHiddenCopies(std::size_t hidden) {
    if (!drawnCopies_)
        return;
    static thread_local AreaTaps area;
    static thread_local std::vector<std::uint32_t> line;
    bool filled = false;
    primeLeft_ = false;
    for (std::size_t i = 0; i < hidden; ++i) {
        const PendingQuad& p = pending_[i];
        Premultiplied* picture = p.picture.get();
        if (!picture || picture->kept || picture->pixels.empty() || !sourceInRange(p.src))
            continue;
        Quad q;
        if (!setupQuad(q, frame_.scale, frame_.height, frame_.width, frame_.height, p.dest,
                       p.toWorld))
            continue;
        q.tex = picture;
        setupSampler(q, p.src, p.color);
        if (q.sampler == Sampler::Exact || q.sampler == Sampler::Fill ||
            (onHalvedCopy(q) && !picture->halved.empty()))
            continue;  // drawn without a copy
        // Every hidden place is noted (and so kept); one copy a frame is made.
        const std::size_t had = picture->drawn.size();
        DrawnCopy* copy = copyToPrime(*picture, q, p.src, frame_.width, frame_.height);
        if (picture->drawn.size() != had || (copy && filled))
            primeLeft_ = true;  // a place to make a copy of on a later frame
        if (!copy || filled)
            continue;
        if (q.sampler == Sampler::Area)
            setupArea(q, area);
        fillDrawnCopy(*copy, q, area, line);
        filled = true;
    }
}

bool SoftwareRenderer::coversFrame(const PendingQuad& p) const {
    if (p.toWorld.b != 0 || p.toWorld.c != 0)
        return false;
    Quad q;
    if (!setupQuad(q, frame_.scale, frame_.height, frame_.width, frame_.height, p.dest, p.toWorld))
        return false;
    // Every pixel centre of the frame inside the quad.
    const double left = std::min(q.x0, q.x0 + q.e1x), right = std::max(q.x0, q.x0 + q.e1x);
    const double top = std::min(q.y0, q.y0 + q.e2y), bottom = std::max(q.y0, q.y0 + q.e2y);
    return left <= 0.5 && top <= 0.5 && right > frame_.width - 0.5 && bottom > frame_.height - 0.5;
}

bool SoftwareRenderer::boundsOf(const PendingQuad& p, PixelBox& box) const {
    Quad q;
    if (!setupQuad(q, frame_.scale, frame_.height, frame_.width, frame_.height, p.dest, p.toWorld))
        return false;
    box = {q.colFirst, q.rowFirst, q.colLast + 1, q.rowLast + 1};
    return true;
}

namespace {

long long area(const SoftwareRenderer::PixelBox& b) {
    return static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0);
}

SoftwareRenderer::PixelBox unite(const SoftwareRenderer::PixelBox& a,
                                 const SoftwareRenderer::PixelBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// A few boxes rather than one around everything: the counters at the top and the lever at the
// bottom change together, and one box would take in the whole machine between them. Boxes
// that overlap, or whose union wastes little, become one.
void addDamage(std::vector<SoftwareRenderer::PixelBox>& boxes, SoftwareRenderer::PixelBox box) {
    constexpr std::size_t kMostBoxes = 8;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const SoftwareRenderer::PixelBox u = unite(boxes[i], box);
            if (area(u) * 2 <= (area(boxes[i]) + area(box)) * 3) {
                box = u;
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    boxes.push_back(box);
    if (boxes.size() > kMostBoxes) {
        SoftwareRenderer::PixelBox all = boxes[0];
        for (const auto& b : boxes) all = unite(all, b);
        boxes.assign(1, all);
    }
}

}  // namespace

bool SoftwareRenderer::findDamage() {
    damage_.clear();
    if (!drawnValid_ || pendingClear_ != drawnClear_ || drawnScale_ != frame_.scale)
        return false;
    // The quads that changed lie between the longest equal beginning and end of the two
    // frames; a pixel none of them covers, before or after, has the same quads over it in the
    // same order, and so the same colour.
    std::size_t head = 0;
    const std::size_t was = drawn_.size(), now = pending_.size();
    while (head < was && head < now && pending_[head] == drawn_[head]) ++head;
    std::size_t tail = 0;
    while (tail < was - head && tail < now - head &&
           pending_[now - 1 - tail] == drawn_[was - 1 - tail])
        ++tail;
    auto add = [&](const PendingQuad& p) {
        PixelBox box;
        if (boundsOf(p, box))
            addDamage(damage_, box);
    };
    for (std::size_t i = head; i < was - tail; ++i) add(drawn_[i]);
    for (std::size_t i = head; i < now - tail; ++i) add(pending_[i]);
    // A pixel drawn again in part costs what it costs in a whole frame (and a window is sent
    // only the parts), so only boxes that take in nearly all of it are drawn whole: the
    // result's turning rays change more than half the frame.
    long long damaged = 0;
    for (const PixelBox& b : damage_) damaged += area(b);
    return damaged * 4 < static_cast<long long>(frame_.width) * frame_.height * 3;
}

void SoftwareRenderer::flushFrame() {
    if (!framePending_)
        return;
    framePending_ = false;
    unchanged_ = drawnValid_ && pending_ == drawn_ && pendingClear_ == drawnClear_ &&
                 drawnScale_ == frame_.scale;
    if (unchanged_) {
        damage_.clear();
        quads_ = static_cast<int>(pending_.size());
        if (primeLeft_)
            primeHiddenCopies(quadsHidden());
        return;  // the pixels of the last frame are this frame's
    }
    const bool partly = partialRedraw_ && findDamage();
    if (!partly)
        damage_.assign(1, PixelBox{0, 0, frame_.width, frame_.height});
    const std::size_t first = quadsHidden();
    frame_.opaque = first > 0 || pendingClear_.a == 255;
    const std::uint32_t cleared =
        pack(mul255(pendingClear_.r, pendingClear_.a), mul255(pendingClear_.g, pendingClear_.a),
             mul255(pendingClear_.b, pendingClear_.a), pendingClear_.a);
    const bool fuse =
        first + 2 == pending_.size() && blendsOverKept(pending_[first], pending_[first + 1]);
    for (const PixelBox& box : damage_) {
        if (first == 0)
            for (int y = box.y0; y < box.y1; ++y)
                std::fill_n(&frame_.pixels[static_cast<size_t>(y) * frame_.width + box.x0],
                            box.x1 - box.x0, cleared);
        std::size_t i = first;
        if (fuse) {
            const PendingQuad& p = pending_[first + 1];
            drawNow(frame_, p.picture.get(), p.src, p.dest, p.toWorld, p.color,
                    partly ? &box : nullptr, pending_[first].picture.get());
            i = first + 2;
        }
        for (; i < pending_.size(); ++i) {
            const PendingQuad& p = pending_[i];
            drawNow(frame_, p.picture.get(), p.src, p.dest, p.toWorld, p.color,
                    partly ? &box : nullptr);
        }
    }
    primeHiddenCopies(first);
    if (keptDepth_ == 0)
        ++drawnCopyClock;  // counts frames, not the kept pictures drawn within them
    std::swap(drawn_, pending_);
    pending_.clear();
    drawnClear_ = pendingClear_;
    drawnScale_ = frame_.scale;
    drawnValid_ = true;
}

Image SoftwareRenderer::toImage(const Canvas& canvas) {
    Image image;
    image.width = canvas.width;
    image.height = canvas.height;
    image.rgba.resize(canvas.pixels.size() * 4);
    std::memcpy(image.rgba.data(), canvas.pixels.data(), image.rgba.size());
    if (canvas.opaque) {
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    } else {
        unpremultiply(image.rgba);
    }
    return image;
}

Image SoftwareRenderer::readPixels() {
    if (offscreen_.empty())
        flushFrame();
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
