#include "engine/backend/sdl/SdlMedia.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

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

// An SDL_RWops that appends whatever is written to a std::string, so PNGs never touch disk.
struct StringSink {
    std::string* out;
    Sint64 pos = 0;
};

Sint64 sinkSize(SDL_RWops* ctx) {
    auto* s = static_cast<StringSink*>(ctx->hidden.unknown.data1);
    return static_cast<Sint64>(s->out->size());
}

Sint64 sinkSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    auto* s = static_cast<StringSink*>(ctx->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->pos : sinkSize(ctx);
    if (base + offset < 0)
        return -1;
    s->pos = base + offset;
    return s->pos;
}

size_t sinkRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t sinkWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* s = static_cast<StringSink*>(ctx->hidden.unknown.data1);
    size_t n = size * num;
    size_t end = static_cast<size_t>(s->pos) + n;
    if (s->out->size() < end)
        s->out->resize(end);
    std::memcpy(s->out->data() + s->pos, ptr, n);
    s->pos = static_cast<Sint64>(end);
    return num;
}

int sinkClose(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}

bool encodePng(const Image& image, std::string& out) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return false;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface)
        return false;
    out.clear();
    StringSink sink{&out};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    rw->hidden.unknown.data1 = &sink;
    bool ok = IMG_SavePNG_RW(surface.get(), rw, 1) == 0;
    return ok && !out.empty();
}

// Fonts stay open for the life of the process: a game uses a handful of faces and sizes.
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

    void clear() {
        if (TTF_WasInit())
            for (auto& [key, font] : fonts_)
                if (font)
                    TTF_CloseFont(font);
        fonts_.clear();
    }

    // One line per missing font, however often labels ask for it.
    void reportMissing(const std::string& name, const std::string& fallback) {
        if (reported_.insert(name).second)
            std::fprintf(stderr, "%s: font '%s' not found, using '%s'\n",
                         appSetup().program.c_str(), name.c_str(), fallback.c_str());
    }

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> reported_;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

std::string defaultFontPath() {
    auto& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(kDefaultFontName);
    if (path.empty())
        path = files.fullPathForFilename(std::string("fonts/") + kDefaultFontName);
    return path;
}

TexturePtr renderText(const std::string& text, const std::string& fontFile, float size,
                      int alignment) {
    if (text.empty() || !(size > 0))
        return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0)
        return nullptr;
    int pixelSize = std::max(1, static_cast<int>(std::lround(size * kTextPixelsPerPoint)));

    auto& cache = fontCache();
    TTF_Font* font = nullptr;
    std::string path = fontFile;
    if (!path.empty() && path.front() != '/')
        path = FileUtils::getInstance().fullPathForFilename(path);
    if (!path.empty())
        font = cache.get(path, pixelSize);
    if (!font) {
        std::string fallback = defaultFontPath();
        if (!fontFile.empty())
            cache.reportMissing(fontFile, fallback.empty() ? "none" : fallback);
        if (fallback.empty()) {
            cache.reportMissing(kDefaultFontName, "none");
            return nullptr;
        }
        font = cache.get(fallback, pixelSize);
        if (!font)
            return nullptr;
    }

    TTF_SetFontWrappedAlign(font, alignment == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : alignment == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    // A wrap length of 0 breaks lines only at line feeds.
    SurfacePtr surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255}, 0));
    Image image;
    if (!surfaceToImage(surface.get(), image))
        return nullptr;
    return std::make_shared<Texture>(std::move(image), std::string{}, 1.0f / kTextPixelsPerPoint);
}

}  // namespace

void installMediaServices() {
    static bool imageReady = false;
    if (!imageReady) {
        IMG_Init(IMG_INIT_PNG);  // for writing shots; reading goes through decodePng
        imageReady = true;
    }
    if (!TTF_WasInit())
        TTF_Init();
    auto& media = mediaServices();
    media.decodeImage = decodePng;
    media.encodePng = encodePng;
    media.renderText = renderText;
}

void clearFontCache() {
    fontCache().clear();
}

}  // namespace mk::sdl
