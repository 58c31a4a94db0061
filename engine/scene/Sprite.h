// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace mk {

// A picture: a texture (or a frame of one), or, untextured, a rectangle filled with its
// colour once setTextureRect gave it one. An empty sprite draws nothing.
class Sprite : public Node {
public:
    // Empty sprite.
    static Sprite* create();
    // From a file found through the search paths; null when it is missing or undecodable.
    static Sprite* create(const std::string& file);
    // From a frame of the sprite-frame cache; null when unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(TexturePtr texture);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrame(SpriteFrame* frame);

    std::string typeName() const override { return "Sprite"; }
    void describe(ValueMap& out) const override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) override;
    // A picture (not a filled rectangle) that fills the screen's height is a background drawn
    // for the design height: on a taller screen it grows by the same factor about its anchor,
    // so its margins (and any drift they allow) grow with it instead of showing bare bands.
    void fitScreenHeight(const Rect& screen) override;
    // Only a filled rectangle takes the screen's width; a picture keeps its own.
    void fitScreenWidth(const Rect& screen) override;

    // Shows the whole texture (null: empty).
    void setTexture(TexturePtr texture);
    bool setTexture(const std::string& file);
    const TexturePtr& getTexture() const { return texture_; }
    // In points; for an untextured sprite this makes it a filled rectangle of that size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    // Null clears the sprite to empty.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    // The bare file or frame name shown in dumps.
    const std::string& getImageName() const { return imageName_; }

protected:
    TexturePtr texture_;
    RefPtr<SpriteFrame> frame_;
    Rect textureRect_;       // points
    Rect sourcePixels_;      // pixels of texture_
    bool filled_ = false;    // untextured rectangle
    float designScale_ = 0;  // the scale a screen-filling picture has on a design-high screen
    bool flipX_ = false, flipY_ = false;
    std::string imageName_;
};

}  // namespace mk
