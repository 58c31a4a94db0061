// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace mk {

// A rectangle of a texture, in pixels (origin top-left), with the size in points it shows as.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(TexturePtr texture, const Rect& rectPixels,
                               const std::string& name = "");
    // The whole texture.
    static SpriteFrame* create(TexturePtr texture, const std::string& name = "");

    SpriteFrame(TexturePtr texture, const Rect& rectPixels, std::string name);

    const TexturePtr& getTexture() const { return texture_; }
    const Rect& getRectInPixels() const { return rect_; }
    // Size in points (pixels times the texture's points per pixel).
    Size getOriginalSize() const;
    // The frame name, or the texture's bare file name for whole-file frames.
    const std::string& getName() const { return name_; }

private:
    TexturePtr texture_;
    Rect rect_;
    std::string name_;
};

}  // namespace mk
