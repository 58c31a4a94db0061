// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"

namespace mk {

// An off-screen target: between begin() and end(), visit() of any node draws into it instead
// of the screen. Without a renderer the result is a transparent picture of the target's size.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    std::string typeName() const override { return "RenderTexture"; }

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    const Image& getImage() const { return image_; }

    // Writes the picture as PNG into the writable directory (a bare name) or to the given
    // absolute path. `done` runs on the next frame with this target and the full path, or an
    // empty path when encoding or writing failed. Returns false when it failed at once.
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;
    bool saveToFile(const std::string& fileName, bool withAlpha = true, SaveCallback done = {});

private:
    int width_ = 0, height_ = 0;
    bool drawing_ = false;
    Color4B clear_{0, 0, 0, 0};
    Image image_;
};

}  // namespace mk
