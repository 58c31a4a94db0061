// SPDX-License-Identifier: MIT
#include "engine/render/SpriteFrame.h"

namespace mk {

namespace {
// Makes autoreleased frames that share ownership of their texture; the whole-texture form works
// out a rectangle and name, then goes through the rectangle form.
std::string bareName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

SpriteFrame* SpriteFrame::create(TexturePtr texture, const Rect& rectPixels,
                                 const std::string& name) {
    if (!texture)
        return nullptr;
    auto* f = new SpriteFrame(std::move(texture), rectPixels, name);
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(TexturePtr texture, const std::string& name) {
    if (!texture)
        return nullptr;
    Rect all(0, 0, static_cast<float>(texture->pixelWidth()),
             static_cast<float>(texture->pixelHeight()));
    // Without a name, "ui/star.png" gives "star.png"; a path with no slash is taken whole.
    return create(texture, all, name.empty() ? bareName(texture->path()) : name);
}

SpriteFrame::SpriteFrame(TexturePtr texture, const Rect& rectPixels, std::string name)
    : texture_(std::move(texture)), rect_(rectPixels), name_(std::move(name)) {}

Size SpriteFrame::getOriginalSize() const {
    // The constructor accepts a null texture, whose pixels then count as one point each. At 0.5, a
    // 40-pixel width gives 20 points.
    float ppp = texture_ ? texture_->pointsPerPixel() : 1.0f;
    return {rect_.size.width * ppp, rect_.size.height * ppp};
}

}  // namespace mk
