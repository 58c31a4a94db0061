// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SdlMedia.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/backend/sdl/PngDecoder.h"
#include "engine/base/AppSetup.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

namespace mk::sdl {

namespace {

// Text is rasterised at twice its size in points so that it stays crisp on high-density
// screens and when the fixed-height scale enlarges the window.
constexpr float kTextPixelsPerPoint = 2.0f;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool surfaceToImage(SDL_Surface* src, Image& out) {
    if (!src)
        return false;
    // PNGs with alpha usually decode straight into RGBA; only other layouts are converted.
    SurfacePtr converted;
    SDL_Surface* rgba = src;
    if (src->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted)
            return false;
        rgba = converted.get();
    }
    out.width = rgba->w;
    out.height = rgba->h;
    if (SDL_MUSTLOCK(rgba))
        SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    size_t rowBytes = static_cast<size_t>(out.width) * 4;
    out.rgba.clear();
    out.rgba.reserve(rowBytes * out.height);
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = pixels + static_cast<size_t>(y) * rgba->pitch;
        out.rgba.insert(out.rgba.end(), row, row + rowBytes);
    }
    if (SDL_MUSTLOCK(rgba))
        SDL_UnlockSurface(rgba);
    return true;
}

// Fonts stay open for the life of the process: a game uses a handful of faces and sizes.
// Names are resolved through the search paths once, until the paths change.
class FontCache {
public:
    ~FontCache() { clear(); }

    TTF_Font* get(const std::string& path, int pixelSize) {
        auto key = std::make_pair(path, pixelSize);
        if (auto it = fonts_.find(key); it != fonts_.end())
            return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
        fonts_[key] = font;  // a failure is remembered too, so it is not retried every frame
        return font;
    }

    // The file a label's font name stands for ("" when no search path holds it).
    const std::string& resolve(const std::string& name) {
        forgetPathsIfMoved();
        auto it = paths_.find(name);
        if (it == paths_.end()) {
            std::string path = name;
            if (!path.empty() && path.front() != '/')
                path = FileUtils::getInstance().fullPathForFilename(path);
            it = paths_.emplace(name, std::move(path)).first;
        }
        return it->second;
    }

    const std::string& defaultPath() {
        forgetPathsIfMoved();
        if (!defaultResolved_) {
            auto& files = FileUtils::getInstance();
            defaultPath_ = files.fullPathForFilename(kDefaultFontName);
            if (defaultPath_.empty())
                defaultPath_ = files.fullPathForFilename(std::string("fonts/") + kDefaultFontName);
            defaultResolved_ = true;
        }
        return defaultPath_;
    }

    // The digit strip of an open face (a face is one file at one size), made on first use.
    const DigitStripPtr& strip(TTF_Font* font, DigitStripPtr (*make)(TTF_Font*)) {
        auto it = strips_.find(font);
        if (it == strips_.end())
            it = strips_.emplace(font, make(font)).first;
        return it->second;
    }

    void clear() {
        if (TTF_WasInit())
            for (auto& [key, font] : fonts_)
                if (font)
                    TTF_CloseFont(font);
        fonts_.clear();
        strips_.clear();
        paths_.clear();
        defaultResolved_ = false;
    }

    // One line per missing font, however often labels ask for it.
    void reportMissing(const std::string& name, const std::string& fallback) {
        if (reported_.insert(name).second)
            std::fprintf(stderr, "%s: font '%s' not found, using '%s'\n",
                         appSetup().program.c_str(), name.c_str(), fallback.c_str());
    }

private:
    void forgetPathsIfMoved() {
        const std::uint64_t now = FileUtils::getInstance().lookupGeneration();
        if (now != generation_) {
            paths_.clear();
            defaultResolved_ = false;
            generation_ = now;
        }
    }

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<TTF_Font*, DigitStripPtr> strips_;
    std::map<std::string, std::string> paths_;
    std::string defaultPath_;
    bool defaultResolved_ = false;
    std::uint64_t generation_ = ~std::uint64_t{0};
    std::set<std::string> reported_;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

int textPixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size * kTextPixelsPerPoint)));
}

// The face a label asked for, else the default one (saying once that it is missing).
TTF_Font* openFont(const std::string& fontFile, int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        return nullptr;
    auto& cache = fontCache();
    auto& files = FileUtils::getInstance();
    TTF_Font* font = nullptr;
    const std::string& path = cache.resolve(fontFile);
    // A font still on its way is neither opened (a failure would be remembered) nor replaced:
    // the label waits for it.
    if (!path.empty() && files.isArriving(path))
        return nullptr;
    if (!path.empty())
        font = cache.get(path, pixelSize);
    if (font)
        return font;
    const std::string& fallback = cache.defaultPath();
    if (!fallback.empty() && files.isArriving(fallback))
        return nullptr;
    if (!fontFile.empty())
        cache.reportMissing(fontFile, fallback.empty() ? "none" : fallback);
    if (fallback.empty()) {
        cache.reportMissing(kDefaultFontName, "none");
        return nullptr;
    }
    return cache.get(fallback, pixelSize);
}

// The font engine's blended text is 32-bit ARGB; our pictures are RGBA bytes. A plain byte
// swizzle per pixel, which the compiler vectorises (a general surface conversion here cost
// more than the rasterising itself).
bool argbTextToImage(SDL_Surface* src, Image& out) {
    if (!src || src->format->format != SDL_PIXELFORMAT_ARGB8888)
        return surfaceToImage(src, out);
    out.width = src->w;
    out.height = src->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    if (SDL_MUSTLOCK(src))
        SDL_LockSurface(src);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch);
        std::uint8_t* dst = out.pixel(0, y);
        for (int x = 0; x < out.width; ++x) {
            const std::uint32_t p = row[x];
            dst[4 * x + 0] = static_cast<std::uint8_t>(p >> 16);
            dst[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
            dst[4 * x + 2] = static_cast<std::uint8_t>(p);
            dst[4 * x + 3] = static_cast<std::uint8_t>(p >> 24);
        }
    }
    if (SDL_MUSTLOCK(src))
        SDL_UnlockSurface(src);
    return true;
}

bool renderToImage(TTF_Font* font, const std::string& text, int alignment, Image& out) {
    TTF_SetFontWrappedAlign(font, alignment == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : alignment == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap length of 0 breaks lines only at line feeds.
    SurfacePtr surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, 0));
    return argbTextToImage(surface.get(), out);
}

TexturePtr renderText(const std::string& text, const std::string& fontFile, float size,
                      int alignment) {
    if (text.empty() || !(size > 0))
        return nullptr;
    TTF_Font* font = openFont(fontFile, textPixelSize(size));
    Image image;
    if (!font || !renderToImage(font, text, alignment, image))
        return nullptr;
    return std::make_shared<Texture>(std::move(image), std::string{}, 1.0f / kTextPixelsPerPoint);
}

// The size renderToImage's picture will have, found from glyph metrics alone, as the font
// engine sizes text it breaks at line feeds and returns: the whole text's box, and with
// several lines the widest line and one line skip per extra line. Text that is not well-formed
// UTF-8 might be split elsewhere, so it is rendered to be measured.
bool measureToSize(TTF_Font* font, const std::string& text, int alignment, int& w, int& h) {
    std::vector<std::pair<size_t, size_t>> lines{{0, 0}};  // [from, to) of each line
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t len = c < 0x80                ? 1
                           : c >= 0xC0 && c < 0xE0 ? 2
                           : c >= 0xE0 && c < 0xF0 ? 3
                           : c >= 0xF0 && c < 0xF8 ? 4
                                                   : 0;
        bool formed = len > 0 && i + len <= text.size();
        for (size_t k = 1; formed && k < len; ++k)
            formed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!formed) {
            Image image;
            if (!renderToImage(font, text, alignment, image))
                return false;
            w = image.width;
            h = image.height;
            return true;
        }
        if (c == '\n') {              // a carriage return is a glyph like any other
            if (i + 1 < text.size())  // a final line feed starts no line
                lines.push_back({i + 1, i + 1});
        } else {
            lines.back().second = i + len;
        }
        i += len;
    }
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0 || w == 0)
        return false;
    if (lines.size() > 1) {
        w = 0;
        for (auto [from, to] : lines) {
            int lw = 0, lh = 0;
            if (TTF_SizeUTF8(font, text.substr(from, to - from).c_str(), &lw, &lh) == 0)
                w = std::max(w, lw);
        }
        if (w == 0)
            return false;
    }
    const int skip = TTF_FontLineSkip(font);
    h = std::max(h, skip) + skip * static_cast<int>(lines.size() - 1);
    return true;
}

bool measureText(const std::string& text, const std::string& fontFile, float size, int alignment,
                 Size& out) {
    if (text.empty() || !(size > 0))
        return false;
    TTF_Font* font = openFont(fontFile, textPixelSize(size));
    int w = 0, h = 0;
    if (!font || !measureToSize(font, text, alignment, w, h))
        return false;
    out = Size(static_cast<float>(w), static_cast<float>(h)) * (1.0f / kTextPixelsPerPoint);
    return true;
}

// Digits rendered one by one; kept only when, set side by side, they reproduce whole strings
// rendered at once, pixel for pixel (monospaced counter faces do; kerned or overhanging ones
// do not, and their counters keep rendering whole strings).
DigitStripPtr makeDigitStrip(TTF_Font* font) {
    auto strip = std::make_shared<DigitStrip>();
    strip->pointsPerPixel = 1.0f / kTextPixelsPerPoint;
    for (int d = 0; d < 10; ++d) {
        const char text[2] = {static_cast<char>('0' + d), 0};
        Image& img = strip->digits[d];
        if (!renderToImage(font, text, 0, img) || img.empty() ||
            img.height != strip->digits[0].height)
            return nullptr;
    }
    for (const char* check : {"0123456789", "9876543210", "1100", "7447"}) {
        Image whole;
        if (!renderToImage(font, check, 0, whole))
            return nullptr;
        Image together = strip->compose(check);
        if (whole.width != together.width || whole.height != together.height ||
            whole.rgba != together.rgba)
            return nullptr;
    }
    return strip;
}

bool fontArriving(const std::string& fontFile) {
    auto& cache = fontCache();
    auto& files = FileUtils::getInstance();
    const std::string& path = cache.resolve(fontFile);
    if (!path.empty())
        return files.isArriving(path);
    const std::string& fallback = cache.defaultPath();
    return !fallback.empty() && files.isArriving(fallback);
}

DigitStripPtr digitStrip(const std::string& fontFile, float size) {
    if (!(size > 0))
        return nullptr;
    TTF_Font* font = openFont(fontFile, textPixelSize(size));
    return font ? fontCache().strip(font, makeDigitStrip) : nullptr;
}

}  // namespace

void installMediaServices() {
    if (!TTF_WasInit())
        TTF_Init();
    auto& media = mediaServices();
    media.decodeImage = decodePng;
    media.probeImage = probePng;
    media.encodePng = encodePng;
    media.renderText = renderText;
    media.measureText = measureText;
    media.digitStrip = digitStrip;
    media.fontArriving = fontArriving;
}

void clearFontCache() {
    fontCache().clear();
}

}  // namespace mk::sdl
