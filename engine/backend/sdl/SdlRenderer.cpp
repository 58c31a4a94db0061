// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/backend/sdl/TextureUpload.h"

namespace mk::sdl {

namespace {

struct Upload : TextureUpload {
    explicit Upload(std::shared_ptr<SdlRenderer::Life> l) : life(std::move(l)) {}
    ~Upload() override {
        if (life && life->renderer)
            for (SDL_Texture* t : levels)
                if (t)
                    SDL_DestroyTexture(t);
    }
    std::shared_ptr<SdlRenderer::Life> life;
    // The picture, then copies averaged down to half, a quarter ... of its size, each made the
    // first time the picture is drawn at that size; null where it never was. A picture drawn
    // only smaller than it is (one made for screens twice as fine) holds only its small copy.
    std::vector<SDL_Texture*> levels;
};

// The last level halving reaches: the one where the picture is one texel.
int deepestLevel(int width, int height) {
    int level = 0;
    while (width > 1 || height > 1) {
        width = (width + 1) / 2;
        height = (height + 1) / 2;
        ++level;
    }
    return level;
}

Color4B premultiplied(Color4B c) {
    auto mul = [&](std::uint8_t v) { return static_cast<std::uint8_t>((v * c.a + 127) / 255); };
    return {mul(c.r), mul(c.g), mul(c.b), c.a};
}

std::vector<std::uint8_t> premultipliedPixels(const Image& image) {
    std::vector<std::uint8_t> pixels(image.rgba.size());
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        Color4B c =
            premultiplied({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]});
        pixels[i] = c.r;
        pixels[i + 1] = c.g;
        pixels[i + 2] = c.b;
        pixels[i + 3] = c.a;
    }
    return pixels;
}

// Premultiplied pixels at half the size (odd sizes round up), each the mean of its 2 x 2 block.
void halve(std::vector<std::uint8_t>& pixels, int& width, int& height) {
    int w = (width + 1) / 2, h = (height + 1) / 2;
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        int y0 = 2 * y, y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < w; ++x) {
            int x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1);
            for (int k = 0; k < 4; ++k) {
                auto at = [&](int px, int py) {
                    return static_cast<unsigned>(
                        pixels[(static_cast<size_t>(py) * width + px) * 4 + k]);
                };
                out[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<std::uint8_t>(
                    (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
            }
        }
    }
    pixels = std::move(out);
    width = w;
    height = h;
}

// How many times a picture is halved before it is drawn: until one pixel spans at most one
// and a half texels of the copy along either edge, which bilinear filtering covers.
int levelFor(const Rect& srcPixels, const Rect& dest, const AffineTransform& m, float scale) {
    float across = std::fabs(dest.size.width) * std::hypot(m.a, m.b) * scale;
    float down = std::fabs(dest.size.height) * std::hypot(m.c, m.d) * scale;
    if (!(across > 0) || !(down > 0))
        return 0;
    float texels =
        std::max(std::fabs(srcPixels.size.width) / across, std::fabs(srcPixels.size.height) / down);
    int level = 0;
    while (texels > 1.5f && level < 15) {
        texels /= 2;
        ++level;
    }
    return level;
}

// True when the transform keeps right angles (rotation, scale, mirror), so that a quad stays
// a rectangle that SDL can copy exactly.
bool isRotatedRect(const AffineTransform& t) {
    float dot = t.a * t.c + t.b * t.d;
    float norms = (t.a * t.a + t.b * t.b) * (t.c * t.c + t.d * t.d);
    return dot * dot <= 1e-8f * norms;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(int pixelWidth, int pixelHeight) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->software_ = true;
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(
        0, std::max(1, pixelWidth), std::max(1, pixelHeight), 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_)
        return nullptr;
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_)
        return nullptr;
    r->life_ = std::make_shared<Life>(Life{r->renderer_});
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool accelerated,
                                                          bool vsync) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (accelerated)
        r->renderer_ = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!r->renderer_)
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_)
        return nullptr;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r->renderer_, &info);
    r->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    r->life_ = std::make_shared<Life>(Life{r->renderer_});
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    if (r->software_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r->renderer_, &w, &h);
        r->cpu_ = std::make_unique<SoftwareRenderer>(w, h);
    } else {
        // GPUs filter textures linearly; with straight alpha that pulls the (black) colour of
        // transparent texels into the edges of every picture. Premultiplied pictures with a
        // matching blend mode keep edges clean where the renderer supports it.
        SDL_BlendMode over = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        if (SDL_SetRenderDrawBlendMode(r->renderer_, over) == 0) {
            r->premultiplied_ = true;
            r->blendMode_ = static_cast<int>(over);
        } else {
            SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
        }
    }
    return r;
}

std::string SdlRenderer::glRendererName() const {
    if (software_ || !renderer_)
        return {};
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

SdlRenderer::~SdlRenderer() {
    if (frameTexture_)
        SDL_DestroyTexture(frameTexture_);
    for (auto& t : offscreen_)
        if (t.texture)
            SDL_DestroyTexture(t.texture);
    if (life_)
        life_->renderer = nullptr;
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

void SdlRenderer::resizeSoftware(int pixelWidth, int pixelHeight) {
    if (!surface_ || (surface_->w == pixelWidth && surface_->h == pixelHeight))
        return;
    // The software renderer is bound to its surface, so both are made anew; uploads of the
    // old renderer are dropped through the shared life record.
    flush();
    life_->renderer = nullptr;
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, pixelWidth), std::max(1, pixelHeight),
                                              32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    life_ = std::make_shared<Life>(Life{renderer_});
    if (renderer_)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::outputSize(int& width, int& height) const {
    width = height = 0;
    if (surface_) {
        width = surface_->w;
        height = surface_->h;
    } else if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &width, &height);
    }
}

void SdlRenderer::clearTarget(Color4B clear) {
    Color4B c = premultiplied(clear);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, static_cast<SDL_BlendMode>(blendMode_));
}

void SdlRenderer::beginFrame(Size visibleSize, Color4B clear) {
    if (!renderer_)
        return;
    if (cpu_) {
        int w = 0, h = 0;
        outputSize(w, h);
        if (w > 0 && h > 0 && (w != cpu_->width() || h != cpu_->height()))
            cpu_->resize(w, h);
        cpu_->beginFrame(visibleSize, clear);
        return;
    }
    flush();
    SDL_SetRenderTarget(renderer_, nullptr);
    int w = 0, h = 0;
    outputSize(w, h);
    targetHeight_ = h;
    scale_ = visibleSize.height > 0 ? static_cast<float>(h) / visibleSize.height : 1.0f;
    quads_ = 0;
    frameOpaque_ = clear.a == 255;
    if (window_) {
        // A window's quads wait for the frame's end, which draws them only if they differ from
        // the frame on the screen.
        deferring_ = true;
        pending_.clear();
        pendingClear_ = clear;
        pendingWidth_ = w;
        pendingHeight_ = h;
        frameScale_ = scale_;
        return;
    }
    clearTarget(clear);
}

SDL_Texture* SdlRenderer::textureFor(const Texture* texture, int& level) {
    if (!texture || texture->empty())
        return nullptr;
    auto makeTexture = [&](const std::uint8_t* pixels, int width, int height) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, width, height);
        if (!t)
            return t;
        SDL_UpdateTexture(t, nullptr, pixels, width * 4);
        SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(blendMode_));
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return t;
    };
    // Level 0 is the picture as it is; any other is averaged down from it with premultiplied
    // colour, so transparent texels do not darken edges.
    auto makeLevel = [&](int l) {
        const Image& image = texture->image();
        if (l == 0)
            return premultiplied_
                       ? makeTexture(premultipliedPixels(image).data(), image.width, image.height)
                       : makeTexture(image.rgba.data(), image.width, image.height);
        std::vector<std::uint8_t> pixels = premultipliedPixels(image);
        int w = image.width, h = image.height;
        for (int k = 0; k < l; ++k) halve(pixels, w, h);
        if (!premultiplied_)
            mk::unpremultiply(pixels);
        return makeTexture(pixels.data(), w, h);
    };
    auto* upload = dynamic_cast<Upload*>(static_cast<TextureUpload*>(texture->backendData()));
    if (!upload || upload->life != life_) {
        // The upload is a cache of the texture's own pixels, so attaching it does not change
        // what the texture is; the engine hands textures around as const.
        upload = new Upload(life_);
        const_cast<Texture*>(texture)->setBackendData(static_cast<TextureUpload*>(upload),
                                                      TextureUpload::release);
    }
    level = std::clamp(level, 0, deepestLevel(texture->pixelWidth(), texture->pixelHeight()));
    auto& levels = upload->levels;
    if (level >= static_cast<int>(levels.size()))
        levels.resize(static_cast<size_t>(level) + 1, nullptr);
    if (!levels[static_cast<size_t>(level)])
        levels[static_cast<size_t>(level)] = makeLevel(level);
    // A small copy the driver refused: the picture itself, sampled more coarsely.
    if (!levels[static_cast<size_t>(level)]) {
        level = 0;
        if (!levels[0])
            levels[0] = makeLevel(0);
    }
    // The driver holds the uploaded levels; keeping the straight pixels too would hold every
    // picture twice.
    texture->releasePixels();
    return levels[static_cast<size_t>(level)];
}

void SdlRenderer::flush() {
    if (indices_.empty() || !renderer_) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    static_assert(sizeof(float) * 2 == sizeof(SDL_FPoint));
    const Vertex* v = vertices_.data();
    SDL_RenderGeometryRaw(renderer_, batchTexture_, &v->x, sizeof(Vertex),
                          reinterpret_cast<const SDL_Color*>(&v->r), sizeof(Vertex), &v->u,
                          sizeof(Vertex), static_cast<int>(vertices_.size()), indices_.data(),
                          static_cast<int>(indices_.size()), sizeof(int));
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                           const AffineTransform& toWorld, Color4B color) {
    if (cpu_) {
        cpu_->drawQuad(texture, srcPixels, dest, toWorld, color);
        return;
    }
    if (!renderer_ || color.a == 0 || dest.size.width == 0 || dest.size.height == 0)
        return;
    if (deferring_ && offscreen_.empty()) {
        pending_.push_back(
            {{texture ? texture->serial() : 0, srcPixels, dest, toWorld, color}, texture});
        return;
    }
    drawNow(texture, srcPixels, dest, toWorld, color);
}

void SdlRenderer::drawNow(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                          const AffineTransform& toWorld, Color4B color) {
    int level = texture ? levelFor(srcPixels, dest, toWorld, scale_) : 0;
    SDL_Texture* t = textureFor(texture, level);
    if (texture && !t)
        return;
    Rect src = srcPixels;
    float tw = 1, th = 1;
    if (t) {
        int w = 1, h = 1;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        tw = static_cast<float>(w);
        th = static_cast<float>(h);
        if (level > 0) {
            float f = std::ldexp(1.0f, -level);
            src = {srcPixels.minX() * f, srcPixels.minY() * f, srcPixels.size.width * f,
                   srcPixels.size.height * f};
        }
    }
    // SDL's software triangle filler maps texture coordinates onto one texel too few, which
    // shifts and crops pictures; quads that are only scaled, flipped and rotated (all but
    // skewed ones) take the exact rectangle path instead.
    if (software_ && isRotatedRect(toWorld)) {
        drawRectQuad(t, src, dest, toWorld, color);
        return;
    }
    if (t != batchTexture_) {
        flush();
        batchTexture_ = t;
    }
    ++quads_;

    float u0 = 0, u1 = 0, vTop = 0, vBottom = 0;
    if (t) {
        u0 = src.minX() / tw;
        u1 = src.maxX() / tw;
        vTop = src.minY() / th;
        vBottom = src.maxY() / th;
    }
    const Vec2 corners[4] = {{dest.minX(), dest.minY()},
                             {dest.maxX(), dest.minY()},
                             {dest.maxX(), dest.maxY()},
                             {dest.minX(), dest.maxY()}};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    int base = static_cast<int>(vertices_.size());
    if (premultiplied_)
        color = premultiplied(color);
    for (int i = 0; i < 4; ++i) {
        Vec2 w = toWorld.apply(corners[i]);
        vertices_.push_back({w.x * scale_, targetHeight_ - w.y * scale_, color.r, color.g, color.b,
                             color.a, us[i], vs[i]});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void SdlRenderer::drawRectQuad(SDL_Texture* t, const Rect& srcPixels, const Rect& dest,
                               const AffineTransform& toWorld, Color4B color) {
    flush();
    ++quads_;
    // The transform is a rotation of scaled axes: find the scales, the angle and any mirror.
    float sx = std::sqrt(toWorld.a * toWorld.a + toWorld.b * toWorld.b);
    float sy = std::sqrt(toWorld.c * toWorld.c + toWorld.d * toWorld.d);
    bool mirrored = toWorld.a * toWorld.d - toWorld.b * toWorld.c < 0;
    // SDL turns clockwise as seen, the engine's matrix counter-clockwise; a mirror is a
    // vertical flip of the picture before it is turned.
    float angle = 0;
    if (toWorld.b != 0 || toWorld.a < 0)
        angle = -std::atan2(toWorld.b, toWorld.a) * 57.29578f;
    Vec2 centre = toWorld.apply({dest.midX(), dest.midY()});
    float w = dest.size.width * sx * scale_, h = dest.size.height * sy * scale_;
    SDL_FRect rect{centre.x * scale_ - w / 2, targetHeight_ - centre.y * scale_ - h / 2, w, h};
    if (!t && angle == 0) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    if (!t) {
        // A rotated colour fill goes through the triangle path, which needs no texels.
        const Vec2 corners[4] = {{dest.minX(), dest.minY()},
                                 {dest.maxX(), dest.minY()},
                                 {dest.maxX(), dest.maxY()},
                                 {dest.minX(), dest.maxY()}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = toWorld.apply(corners[i]);
            v[i] = {{p.x * scale_, targetHeight_ - p.y * scale_},
                    {color.r, color.g, color.b, color.a},
                    {0, 0}};
        }
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
        return;
    }
    SDL_Rect src{static_cast<int>(std::lround(srcPixels.minX())),
                 static_cast<int>(std::lround(srcPixels.minY())),
                 static_cast<int>(std::lround(srcPixels.size.width)),
                 static_cast<int>(std::lround(srcPixels.size.height))};
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t, color.a);
    SDL_RenderCopyExF(renderer_, t, &src, &rect, angle, nullptr,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
}

void SdlRenderer::presentNextFrame() {
    presentAgain_ = true;
}

void SdlRenderer::endFrame() {
    if (!renderer_)
        return;
    if (cpu_) {
        cpu_->endFrame();
        quadsLastFrame_ = cpu_->quadsLastFrame();
        presentSoftwareFrame();
        return;
    }
    if (deferring_) {
        presentWindowFrame();
        return;
    }
    flush();
    quadsLastFrame_ = quads_;
}

void SdlRenderer::presentWindowFrame() {
    deferring_ = false;
    quadsLastFrame_ = static_cast<int>(pending_.size());
    // An idle frame (nothing moved, changed or animated) is what the window shows already: it
    // is neither drawn nor presented. The compositor keeps the last frame presented; a window
    // that lost it (uncovered, resized) asks for the next one through presentNextFrame.
    if (shownValid_ && !presentAgain_ && pending_ == shown_ && pendingClear_ == shownClear_ &&
        pendingWidth_ == shownWidth_ && pendingHeight_ == shownHeight_)
        return;
    presentAgain_ = false;
    flush();
    SDL_SetRenderTarget(renderer_, nullptr);
    targetHeight_ = pendingHeight_;
    scale_ = frameScale_;
    clearTarget(pendingClear_);
    for (const WindowQuad& q : pending_) drawNow(q.texture, q.src, q.dest, q.toWorld, q.color);
    flush();
    SDL_RenderPresent(renderer_);
    // Only what compares frames is kept; the textures are not touched after this frame.
    std::swap(shown_, pending_);
    pending_.clear();
    shownClear_ = pendingClear_;
    shownWidth_ = pendingWidth_;
    shownHeight_ = pendingHeight_;
    shownValid_ = true;
}

bool SdlRenderer::presentToSurface(int w, int h) {
    if (!window_ || frameTexture_)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w != w || surface->h != h || SDL_MUSTLOCK(surface))
        return false;
    const bool whole = presentAgain_ || surface != shownSurface_;
    presentAgain_ = false;
    shownSurface_ = surface;
    std::vector<SDL_Rect> rects;
    if (whole) {
        rects.push_back({0, 0, w, h});
    } else {
        for (const auto& b : cpu_->damage())
            rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        if (rects.empty())
            return true;  // unchanged: the window shows it already
    }
    const std::uint32_t* frame = cpu_->framePixels().data();
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    const int bytes = surface->format->BytesPerPixel;
    for (const SDL_Rect& r : rects)
        if (SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGBA32,
                              frame + static_cast<size_t>(r.y) * w + r.x, w * 4,
                              surface->format->format,
                              pixels + static_cast<size_t>(r.y) * surface->pitch + r.x * bytes,
                              surface->pitch) != 0)
            return false;
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    return true;
}

void SdlRenderer::presentSoftwareFrame() {
    int w = cpu_->width(), h = cpu_->height();
    // An idle frame (nothing moved or changed) is already on the screen: nothing to upload or
    // present, which keeps a still screen at a small share of a core.
    if (cpu_->lastFrameUnchanged() && frameTexture_ && frameTextureWidth_ == w &&
        frameTextureHeight_ == h && !presentAgain_)
        return;
    // Straight into the window's own pixels (shared memory on X11) where the window has them:
    // only the boxes the frame drew again are converted and sent, rather than the whole frame
    // through a texture and a copy.
    if (presentToSurface(w, h))
        return;
    presentAgain_ = false;
    if (!frameTexture_ || frameTextureWidth_ != w || frameTextureHeight_ != h) {
        if (frameTexture_)
            SDL_DestroyTexture(frameTexture_);
        frameTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        frameTextureWidth_ = w;
        frameTextureHeight_ = h;
        if (!frameTexture_)
            return;
        // The frame is opaque (premultiplied colour over black otherwise): copied as it is.
        SDL_SetTextureBlendMode(frameTexture_, SDL_BLENDMODE_NONE);
    }
    if (!frameTexture_)
        return;
    SDL_UpdateTexture(frameTexture_, nullptr, cpu_->framePixels().data(), w * 4);
    SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

Image SdlRenderer::readTarget(int width, int height, bool opaque) {
    flush();
    Image image;
    if (width <= 0 || height <= 0)
        return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             width * 4) != 0)
        return {};
    if (opaque) {
        // Over an opaque base the picture stays opaque; SDL's integer blending leaves 254.
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    } else {
        mk::unpremultiply(image.rgba);
    }
    return image;
}

Image SdlRenderer::readPixels() {
    if (cpu_)
        return cpu_->readPixels();
    if (!renderer_)
        return {};
    if (!offscreen_.empty())
        return readTarget(offscreen_.back().width, offscreen_.back().height,
                          offscreen_.back().opaque);
    int w = 0, h = 0;
    outputSize(w, h);
    return readTarget(w, h, frameOpaque_);
}

void SdlRenderer::beginOffscreen(Size sizePoints, Color4B clear) {
    if (cpu_) {
        cpu_->beginOffscreen(sizePoints, clear);
        return;
    }
    if (!renderer_)
        return;
    flush();
    // Off-screen pictures keep the output's density, so a render texture of the visible size
    // holds what the screen shows pixel for pixel.
    if (scale_ <= 0)
        scale_ = 1;
    Target target;
    target.width = std::max(1, static_cast<int>(std::lround(sizePoints.width * scale_)));
    target.height = std::max(1, static_cast<int>(std::lround(sizePoints.height * scale_)));
    target.scale = scale_;
    target.opaque = clear.a == 255;
    target.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                       target.width, target.height);
    offscreen_.push_back(target);
    if (!target.texture)
        return;
    SDL_SetRenderTarget(renderer_, target.texture);
    targetHeight_ = target.height;
    clearTarget(clear);
}

bool SdlRenderer::drawKeptPicture(std::uint64_t key, Size sizePoints, Color4B clear,
                                  const std::function<void()>& content, const Rect& dest,
                                  const AffineTransform& toWorld, Color4B color) {
    return cpu_ && cpu_->drawKeptPicture(key, sizePoints, clear, content, dest, toWorld, color);
}

Image SdlRenderer::endOffscreen() {
    if (cpu_)
        return cpu_->endOffscreen();
    if (offscreen_.empty())
        return {};
    Target target = offscreen_.back();
    Image image;
    if (target.texture)
        image = readTarget(target.width, target.height, target.opaque);
    offscreen_.pop_back();
    if (target.texture)
        SDL_DestroyTexture(target.texture);
    // Back to the enclosing target with its own scale and height.
    if (!offscreen_.empty()) {
        SDL_SetRenderTarget(renderer_, offscreen_.back().texture);
        targetHeight_ = offscreen_.back().height;
        scale_ = offscreen_.back().scale;
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
        int w = 0, h = 0;
        outputSize(w, h);
        targetHeight_ = h;
        scale_ = target.scale;
    }
    return image;
}

}  // namespace mk::sdl
