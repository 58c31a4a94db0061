#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

namespace mk {

// A heavy resource shared by the light nodes that show it. The pixels stay in memory so that
// layout and the software renderer work without a window; a renderer may attach its own
// upload of them (a GPU texture) through `backendData`, which it owns and releases.
class Texture {
public:
    Texture(Image image, std::string path, float pointsPerPixel = 1.0f)
        : image_(std::move(image)), path_(std::move(path)), pointsPerPixel_(pointsPerPixel) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const Image& image() const { return image_; }
    int pixelWidth() const { return image_.width; }
    int pixelHeight() const { return image_.height; }
    // Size in design points. Pictures map one pixel to one point; rendered text may be made at
    // a finer pixel density and so map several pixels to a point.
    Size contentSize() const {
        return {image_.width * pointsPerPixel_, image_.height * pointsPerPixel_};
    }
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

    Image image_;
    std::string path_;
    float pointsPerPixel_;
    std::uint64_t serial_ = nextSerial();
    void* backendData_ = nullptr;
    void (*backendDeleter_)(void*) = nullptr;
};

inline Texture::~Texture() {
    releaseBackendData();
}

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace mk
