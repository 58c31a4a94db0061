// SPDX-License-Identifier: MIT
#include "engine/scene/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

namespace mk {

// Captures drawing into an image that the node keeps. beginWithClear() raises drawing_ and
// redirects the renderer, and end() lowers it and stores the resulting pixels in image_.
// saveToFile() encodes whatever image_ holds at that moment, so a new capture has to be closed
// with end() first.
RenderTexture* RenderTexture::create(int width, int height) {
    return createNodeWith<RenderTexture>(&RenderTexture::initWithSize, width, height);
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    anchor_ = {0.5f, 0.5f};
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    return true;
}

void RenderTexture::begin() {
    beginWithClear(0, 0, 0, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // A begin inside an open capture is ignored, so the first clear colour stands until end().
    if (drawing_)
        return;
    // Adding 0.5 rounds to nearest: 0.5 becomes 128 and 1.0 becomes 255. Channels must lie in 0 to
    // 1, as nothing clamps them here.
    auto byte = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
    clear_ = Color4B(byte(r), byte(g), byte(b), byte(a));
    drawing_ = true;
    if (Renderer* renderer = Director::getInstance()->getRenderer())
        renderer->beginOffscreen(getContentSize(), clear_);
}

void RenderTexture::end() {
    if (!drawing_)
        return;
    drawing_ = false;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        image_ = renderer->endOffscreen();
        return;
    }
    image_.width = width_;
    image_.height = height_;
    // Widening before the multiplication keeps a large size, such as 30000 by 30000 at 4 bytes a
    // pixel, from overflowing int.
    image_.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    for (std::size_t i = 0; i < image_.rgba.size(); i += 4) {
        image_.rgba[i] = clear_.r;
        image_.rgba[i + 1] = clear_.g;
        image_.rgba[i + 2] = clear_.b;
        image_.rgba[i + 3] = clear_.a;
    }
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, SaveCallback done) {
    // Works on a copy, so forcing alpha to 255 leaves image_ unchanged.
    Image picture = image_;
    if (!withAlpha)
        for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    std::string path = !fileName.empty() && fileName[0] == '/'
                           ? fileName
                           : FileUtils::getInstance().getWritablePath() + fileName;
    std::string bytes;
    auto& encode = mediaServices().encodePng;
    // Stops at the first failure: an empty picture or an unset encoder never reaches the file
    // write.
    bool ok = !picture.empty() && encode && encode(picture, bytes) &&
              FileUtils::writeFileAtomically(path, bytes);
    if (done) {
        std::string reported = ok ? path : std::string();
        // The target lives until its completion has run.
        Director::getInstance()->performFunctionInMainThread(
            [self = RefPtr<RenderTexture>(this), done, reported] { done(self, reported); });
    }
    return ok;
}

}  // namespace mk
