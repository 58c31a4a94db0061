// SPDX-License-Identifier: MIT
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/io/SpriteFrameCache.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"

namespace mk {

namespace {

// A picture's name in dumps: its file without the folders.
std::string fileNameOf(const std::string& path) {
    // "ui/icons/a.png" gives "a.png"; a path without a slash comes back whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Sprite* Sprite::create() {
    return createNode<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return createNodeWith<Sprite>(&Sprite::initWithFile, file);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // A null lookup result passes straight through, since createWithSpriteFrame() answers null
    // with null.
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return nullptr;
    return createNodeWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithTexture(TexturePtr texture) {
    if (!texture)
        return nullptr;
    Sprite* s = create();
    s->setTexture(std::move(texture));
    return s;
}

bool Sprite::init() {
    anchor_ = {0.5f, 0.5f};
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    init();
    TexturePtr t = TextureCache::getInstance().addImage(file);
    if (!t)
        return false;
    setTexture(t);
    // Replaces the name setTexture() took from the texture's own path with that of the file asked
    // for.
    imageName_ = fileNameOf(file);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    if (!frame)
        return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(TexturePtr texture) {
    // The old frame must be forgotten: setSpriteFrame() returns early when given the frame it
    // already holds, so a stale one would block switching back to it.
    frame_ = nullptr;
    texture_ = std::move(texture);
    filled_ = false;
    if (texture_) {
        // The source rectangle is in pixels, while textureRect_ and the content size below are in
        // points.
        sourcePixels_ = Rect(0, 0, static_cast<float>(texture_->pixelWidth()),
                             static_cast<float>(texture_->pixelHeight()));
        Size s = texture_->contentSize();
        textureRect_ = Rect(0, 0, s.width, s.height);
        setContentSize(s);
        imageName_ = fileNameOf(texture_->path());
    } else {
        sourcePixels_ = Rect();
        textureRect_ = Rect();
        imageName_.clear();
    }
}

bool Sprite::setTexture(const std::string& file) {
    // Loading comes before any change, so a failed load keeps the current picture.
    TexturePtr t = TextureCache::getInstance().addImage(file);
    if (!t)
        return false;
    setTexture(t);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    if (texture_) {
        // Dividing turns points into pixels: at 0.5 points per pixel, a width of 50 points covers
        // 100 pixels.
        float ppp = texture_->pointsPerPixel();
        sourcePixels_ = Rect(rect.origin.x / ppp, rect.origin.y / ppp, rect.size.width / ppp,
                             rect.size.height / ppp);
    } else {
        filled_ = true;
    }
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == frame_)
        return;
    frame_ = frame;
    if (!frame) {
        // Back to an empty sprite; the content size stays as laid out.
        texture_.reset();
        sourcePixels_ = Rect();
        textureRect_ = Rect();
        filled_ = false;
        imageName_.clear();
        return;
    }
    // Set directly, because setTexture() would reset frame_ and select the whole texture.
    texture_ = frame->getTexture();
    filled_ = false;
    sourcePixels_ = frame->getRectInPixels();
    Size s = frame->getOriginalSize();
    textureRect_ = Rect(0, 0, s.width, s.height);
    setContentSize(s);
    imageName_ = frame->getName();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    // An unknown name leaves the sprite as it is.
    if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName))
        setSpriteFrame(f);
}

void Sprite::describe(ValueMap& out) const {
    if (!imageName_.empty())
        out["image"] = imageName_;
}

void Sprite::fitScreenHeight(const Rect& screen) {
    if (filled_ || !texture_) {
        Node::fitScreenHeight(screen);
        return;
    }
    // The scale is remembered before the first growth, so repeated calls do not compound: a scale
    // of 2 grown by 1.25 stays 2.5 on the second call.
    if (designScale_ <= 0)
        designScale_ = getScaleX();
    const float designHeight = Director::getInstance()->getVisibleSize().height;
    // A screen 1000 high over a design height of 800 gives 1.25. One 600 high would give 0.75 and
    // is held at 1, so a picture never shrinks below its design scale.
    const float grow = designHeight > 0 ? std::max(1.0f, screen.size.height / designHeight) : 1.0f;
    setScale(designScale_ * grow);
}

void Sprite::fitScreenWidth(const Rect& screen) {
    if (filled_ || !texture_)
        Node::fitScreenWidth(screen);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0)
        return;
    if (!texture_ && !filled_)
        return;
    // A texture still awaited is reported to the cache and skipped for this draw.
    if (texture_ && texture_->awaited()) {
        TextureCache::getInstance().noteAwaitedDrawn();
        return;
    }
    Rect dest(0, 0, contentSize_.width, contentSize_.height);
    AffineTransform t = toWorld;
    if (flipX_ || flipY_) {
        // Scaling by -1 mirrors about the origin, and the translation moves the result back over
        // the same rectangle: in a sprite 100 wide, x = 30 lands at 70.
        t = t *
            AffineTransform::translation(flipX_ ? dest.size.width : 0,
                                         flipY_ ? dest.size.height : 0) *
            AffineTransform::scale(flipX_ ? -1.0f : 1.0f, flipY_ ? -1.0f : 1.0f);
    }
    // For a filled rectangle the texture pointer is null and the colour alone fills dest.
    renderer.drawQuad(texture_.get(), sourcePixels_, dest, t, color);
}

}  // namespace mk
