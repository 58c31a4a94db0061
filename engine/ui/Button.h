// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace mk {

class EventListenerTouchOneByOne;
class Label;
class Touch;

// A picture that takes touches. Touch began only when the touch starts inside the button
// while it and all its ancestors are visible and its touch is enabled; it then owns and
// swallows the touch. Release inside reports ended, release outside reports cancelled.
// Opacity and colour cascade to its children by default.
class Button : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    // Where picture names are looked up: files through the search paths, or frames of the
    // sprite-frame cache.
    enum class TextureResType { Local, Plist };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Button* create();
    // Null when the normal picture cannot be loaded.
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "",
                          TextureResType type = TextureResType::Local);
    Button();
    ~Button() override;
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              TextureResType type);

    std::string typeName() const override { return "Button"; }
    void describe(ValueMap& out) const override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) override;

    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::Local);
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::Local);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::Local);
    bool loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled, TextureResType type = TextureResType::Local);

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled button shows its disabled picture (if any) and takes no touches.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    bool isHighlighted() const { return highlighted_; }

    // Zoom on press: the button grows by the zoom scale while pressed and inside.
    void setPressedActionEnabled(bool enabled) { zoomOnPress_ = enabled; }
    void setZoomScale(float scale) { zoomScale_ = scale; }

    // Nine-slice: the picture stretched to the content size, corners kept. Cap insets are in
    // points of the picture; empty insets use the middle third.
    void setScale9Enabled(bool enabled);
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    void setContentSize(const Size& size) override;

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& fontFile);
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    Label* getTitleLabel() const { return title_; }

    // True when `world` lies inside the button's rectangle.
    bool hitTest(const Vec2& world) const;
    Vec2 getTouchBeganPosition() const { return beganAt_; }
    Vec2 getTouchMovePosition() const { return movedAt_; }
    Vec2 getTouchEndPosition() const { return endedAt_; }
    const std::string& getNormalImageName() const { return normalName_; }
    // The picture as loaded (which file it came from, its texture); null before any.
    SpriteFrame* getNormalFrame() const { return normal_.get(); }

    // A key standing in for a finger at the button's centre (the keyboard and pad focus): the
    // events of a touch that starts and ends inside it. The press is refused where a touch
    // would be (touch off, disabled, hidden, not on the screen).
    bool pressByKey();
    // Ends a press by key: Ended, or Canceled when `cancel`; nothing reaches a button that has
    // left the scene meanwhile.
    void releaseByKey(bool cancel = false);
    bool isPressedByKey() const { return keyPress_; }

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    void report(TouchEventType type);
    void setHighlighted(bool on);
    SpriteFrame* currentFrame() const;
    static SpriteFrame* loadFrame(const std::string& name, TextureResType type);
    void layoutTitle();

    RefPtr<SpriteFrame> normal_;
    RefPtr<SpriteFrame> pressed_;
    RefPtr<SpriteFrame> disabled_;
    std::string normalName_;
    RefPtr<Label> title_;  // drawn over the picture
    RefPtr<EventListenerTouchOneByOne> listener_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = true;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool zoomOnPress_ = true;
    float zoomScale_ = 0.1f;
    float scaleBeforePress_ = 1;
    float scaleYBeforePress_ = 1;
    bool scale9_ = false;
    bool sizeSetByUser_ = false;
    Rect capInsets_;
    Vec2 beganAt_, movedAt_, endedAt_;
    bool keyPress_ = false;
};

}  // namespace mk
