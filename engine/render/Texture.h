// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

namespace mk {

// A heavy resource shared by the light nodes that show it. A renderer may attach its own
// upload of the pixels (a GPU texture, a premultiplied copy) through `backendData`, which it
// owns and releases. Layout needs only the size, so a texture that can decode its pixels again
// (a picture file) lets a renderer holding its own copy free the straight pixels; they come
// back, the same, when another renderer asks for them.
class Texture {
public:
    // Fills the image with the same pixels again; false when it no longer can.
    using Reload = std::function<bool(Image&)>;

    Texture(Image image, std::string path, float pointsPerPixel = 1.0f, Reload reload = {})
        : image_(std::move(image)),
          width_(image_.width),
          height_(image_.height),
          path_(std::move(path)),
          pointsPerPixel_(pointsPerPixel),
          reload_(std::move(reload)) {}
    // A picture of a known size whose pixels `reload` makes when a renderer first asks.
    Texture(int width, int height, std::string path, Reload reload)
        : released_(true),
          width_(width),
          height_(height),
          path_(std::move(path)),
          pointsPerPixel_(1.0f),
          reload_(std::move(reload)) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes the pixels again when a renderer freed them.
    const Image& image() const {
        if (released_)
            restorePixels();
        return image_;
    }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // Called by a renderer that keeps its own copy of the pixels; a texture that cannot decode
    // them again keeps them.
    void releasePixels() const {
        if (!reload_ || released_ || empty())
            return;
        std::vector<std::uint8_t>().swap(image_.rgba);
        released_ = true;
    }
    bool pixelsReleased() const { return released_; }
    // A picture whose file is still on its way (see FileUtils::expectFiles): nodes lay it out at
    // its size but draw nothing of it, and the director holds a scene that would draw it.
    bool awaited() const { return awaited_.load(std::memory_order_relaxed); }
    void setAwaited() { awaited_ = true; }
    // Its file is there: what a renderer made of the empty picture goes, and the next draw
    // decodes the real pixels. A new serial, so that no renderer takes it for the old one.
    void pixelsArrived() {
        releaseBackendData();
        std::vector<std::uint8_t>().swap(image_.rgba);
        released_ = true;
        serial_ = nextSerial();
        awaited_ = false;
    }
    // True for a texture that can make its pixels again (a picture read from a file).
    bool canReload() const { return static_cast<bool>(reload_); }
    // Size in design points. Pictures map one pixel to one point; rendered text may be made at
    // a finer pixel density and so map several pixels to a point.
    Size contentSize() const { return {width_ * pointsPerPixel_, height_ * pointsPerPixel_}; }
    float pointsPerPixel() const { return pointsPerPixel_; }
    const std::string& path() const { return path_; }
    // Unique for the life of the process, so that a renderer can tell a new texture from an
    // old one freed at the same address.
    std::uint64_t serial() const { return serial_; }

    // Attached by a renderer; the deleter runs when the texture goes.
    void setBackendData(void* data, void (*deleter)(void*)) {
        releaseBackendData();
        backendData_ = data;
        backendDeleter_ = deleter;
    }
    void* backendData() const { return backendData_; }
    void releaseBackendData() {
        if (backendData_ && backendDeleter_)
            backendDeleter_(backendData_);
        backendData_ = nullptr;
        backendDeleter_ = nullptr;
    }

private:
    static std::uint64_t nextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    void restorePixels() const {
        Image again;
        // A file gone or changed since still leaves pixels of the size layout was made for,
        // so no renderer reads past them.
        if (!reload_(again) || again.width != width_ || again.height != height_ ||
            again.rgba.size() != static_cast<size_t>(width_) * height_ * 4) {
            again.width = width_;
            again.height = height_;
            again.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        }
        image_ = std::move(again);
        released_ = false;
    }

    // A cache of what `reload_` gives while released; freeing and restoring it does not change
    // what the texture is, and renderers hold textures as const.
    mutable Image image_;
    mutable bool released_ = false;
    int width_;
    int height_;
    std::string path_;
    float pointsPerPixel_;
    Reload reload_;
    std::uint64_t serial_ = nextSerial();
    std::atomic<bool> awaited_{false};
    void* backendData_ = nullptr;
    void (*backendDeleter_)(void*) = nullptr;
};

inline Texture::~Texture() {
    releaseBackendData();
}

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace mk
