// SPDX-License-Identifier: MIT
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/io/SpriteFrameCache.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"

namespace mk {

// A node that shows a picture for its state, draws an optional title over it and reports presses
// to callbacks. init() registers a touch listener whose handlers note the location, update the
// highlight and then call report(); pressByKey() and releaseByKey() take the same route without a
// touch. The highlight and enabled_ decide in currentFrame() which picture draw() uses. The title
// is a Label made on first use, which the button places and draws itself.
Button* Button::create() {
    return createNode<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled, TextureResType type) {
    return createNode<Button>(normal, pressed, disabled, type);
}

Button::Button() {
    anchor_ = {0.5f, 0.5f};
    cascadeOpacity_ = true;
    cascadeColor_ = true;
}

Button::~Button() {
    // The listener's handlers hold a bare pointer to this button, so they must not stay registered
    // once it is gone.
    if (listener_ && listener_->isRegistered())
        getEventDispatcher()->removeEventListener(listener_);
}

bool Button::init() {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled, TextureResType type) {
    if (!init())
        return false;
    // Only a normal picture that was named and cannot be loaded makes init fail. The pressed and
    // disabled ones are optional, as currentFrame() falls back to the normal picture.
    if (!normal.empty() && !loadTextureNormal(normal, type))
        return false;
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
    return true;
}

SpriteFrame* Button::loadFrame(const std::string& name, TextureResType type) {
    if (name.empty())
        return nullptr;
    if (type == TextureResType::Plist)
        return SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    return SpriteFrame::create(TextureCache::getInstance().addImage(name));
}

namespace {
// "ui/play.png" gives "play.png"; a name without a slash comes back unchanged. describe() reports
// this short form.
std::string bare(const std::string& name) {
    auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
}  // namespace

bool Button::loadTextureNormal(const std::string& name, TextureResType type) {
    SpriteFrame* f = loadFrame(name, type);
    // Nothing has been changed yet, so a failed load or an empty name keeps the earlier picture,
    // name and size.
    if (!f)
        return false;
    normal_ = f;
    normalName_ = bare(name);
    // The picture sets the size, except for a nine-slice button whose size was chosen through
    // setContentSize(). Going through Node's version keeps sizeSetByUser_ from being set by a mere
    // picture load.
    if (!scale9_ || !sizeSetByUser_)
        Node::setContentSize(f->getOriginalSize());
    layoutTitle();
    return true;
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type) {
    SpriteFrame* f = loadFrame(name, type);
    if (!f)
        return false;
    pressed_ = f;
    return true;
}

bool Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    SpriteFrame* f = loadFrame(name, type);
    if (!f)
        return false;
    disabled_ = f;
    return true;
}

// The result speaks for the normal picture alone; the other two are tried even when it fails. An
// empty name leaves the earlier picture of that state in place.
bool Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, TextureResType type) {
    bool ok = loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
    return ok;
}

void Button::setSwallowTouches(bool swallow) {
    if (listener_)
        listener_->setSwallowTouches(swallow);
}

bool Button::isSwallowTouches() const {
    return listener_ && listener_->isSwallowTouches();
}

void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    // Without slicing the button goes back to its picture's own size. Switching slicing on leaves
    // the size alone.
    if (!enabled && normal_)
        Node::setContentSize(normal_->getOriginalSize());
}

void Button::setContentSize(const Size& size) {
    sizeSetByUser_ = true;
    Node::setContentSize(size);
    layoutTitle();
}

void Button::setTitleText(const std::string& text) {
    if (!title_) {
        title_ = Label::createWithTTF(text, "", 12);
    } else {
        title_->setString(text);
    }
    layoutTitle();
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : std::string();
}

void Button::setTitleFontName(const std::string& fontFile) {
    // Styling a button that has no title yet creates an empty one to hold the style. draw() and
    // describe() skip a title without text, so it stays unseen until setTitleText() fills it.
    if (!title_)
        setTitleText("");
    title_->setFontFile(fontFile);
    layoutTitle();
}

void Button::setTitleFontSize(float size) {
    if (!title_)
        setTitleText("");
    title_->setFontSize(size);
    layoutTitle();
}

float Button::getTitleFontSize() const {
    // The same size that setTitleText() gives a new label, so the answer does not change when the
    // title is created.
    return title_ ? title_->getFontSize() : 12.0f;
}

void Button::setTitleColor(const Color3B& color) {
    if (!title_)
        setTitleText("");
    title_->setColor(color);
}

Color3B Button::getTitleColor() const {
    return title_ ? title_->getColor() : Color3B::white();
}

void Button::layoutTitle() {
    if (title_)
        title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

bool Button::hitTest(const Vec2& world) const {
    // Testing in the button's own space makes the sensitive area follow its transform, including
    // the zoom while it is pressed.
    Vec2 p = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

void Button::report(TouchEventType type) {
    // A handler may remove the button and drop the last reference to it. This one keeps it alive
    // until the click callback has been read and has run.
    RefPtr<Button> keep(this);
    if (touchCallback_)
        touchCallback_(this, type);
    if (type == TouchEventType::Ended && clickCallback_)
        clickCallback_(this);
}

void Button::setHighlighted(bool on) {
    // A repeated "on" must not get past here: it would save the zoomed scale as the one to return
    // to, and the button would grow with each move of the finger.
    if (on == highlighted_)
        return;
    highlighted_ = on;
    if (!zoomOnPress_)
        return;
    if (on) {
        scaleBeforePress_ = scaleX_;
        scaleYBeforePress_ = scaleY_;
        // The zoom is added, not multiplied: with a zoom of 0.1, scale 1 becomes 1.1 and scale 2
        // becomes 2.1. Release puts the saved scale back, even if other code changed the scale
        // during the press.
        setScale(scaleX_ + zoomScale_, scaleY_ + zoomScale_);
    } else {
        setScale(scaleBeforePress_, scaleYBeforePress_);
    }
}

// Returning true claims the touch, and with it the later move, end or cancel. The highlight is set
// before the report, so a handler already sees the pressed state.
bool Button::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || !enabled_ || !isVisibleOnScreen() || !isRunning())
        return false;
    if (!hitTest(touch->getLocation()))
        return false;
    beganAt_ = movedAt_ = touch->getLocation();
    setHighlighted(true);
    report(TouchEventType::Began);
    return true;
}

bool Button::pressByKey() {
    if (keyPress_ || !touchEnabled_ || !enabled_ || !isVisibleOnScreen() || !isRunning())
        return false;
    // The centre in world coordinates, the same space as a touch location, stands in for the
    // finger.
    beganAt_ = movedAt_ = convertToWorldSpace({contentSize_.width / 2, contentSize_.height / 2});
    // Set before the report, so a handler that calls releaseByKey() at once ends this very press.
    keyPress_ = true;
    setHighlighted(true);
    report(TouchEventType::Began);
    return true;
}

void Button::releaseByKey(bool cancel) {
    if (!keyPress_)
        return;
    // Cleared before the report, so a handler that releases again is ignored and one that presses
    // again starts a new press.
    keyPress_ = false;
    endedAt_ = beganAt_;
    setHighlighted(false);
    // A button that left the scene (its view closed on the press) hears nothing more, as under
    // a finger: its handler may belong to a view that is gone.
    if (!isRunning())
        return;
    report(cancel ? TouchEventType::Canceled : TouchEventType::Ended);
}

void Button::onTouchMoved(Touch* touch) {
    movedAt_ = touch->getLocation();
    // Sliding off the button drops the highlight and sliding back restores it. Moved is reported
    // in both cases.
    setHighlighted(hitTest(movedAt_));
    report(TouchEventType::Moved);
}

void Button::onTouchEnded(Touch* touch) {
    endedAt_ = touch->getLocation();
    // Tested before the highlight goes, because that undoes the zoom and shrinks the area. On a
    // centred button 100 wide at scale 1.1, a lift 53 from the middle is inside; at scale 1 it
    // would be outside.
    bool inside = hitTest(endedAt_);
    setHighlighted(false);
    report(inside ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Button::onTouchCancelled(Touch* touch) {
    endedAt_ = touch->getLocation();
    setHighlighted(false);
    report(TouchEventType::Canceled);
}

// Disabled comes before pressed, and a missing picture falls through to the next choice. The
// result is null when no normal picture was loaded, and draw() then shows the title alone.
SpriteFrame* Button::currentFrame() const {
    if (!enabled_ && disabled_)
        return disabled_;
    if (highlighted_ && pressed_)
        return pressed_;
    return normal_;
}

void Button::draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) {
    SpriteFrame* f = currentFrame();
    if (f && color.a > 0) {
        const Texture* tex = f->getTexture().get();
        // While the texture is still awaited the cache is told that it was wanted, and nothing is
        // drawn: the return skips the title too.
        if (tex && tex->awaited()) {
            TextureCache::getInstance().noteAwaitedDrawn();
            return;
        }
        Rect src = f->getRectInPixels();
        Size full = f->getOriginalSize();
        // At the picture's own size slicing would change nothing, so one quad is enough.
        if (!scale9_ || full == contentSize_) {
            renderer.drawQuad(tex, src, Rect(0, 0, contentSize_.width, contentSize_.height),
                              toWorld, color);
        } else {
            // Nine slices: corners keep their size, edges stretch one way, the middle both.
            float ppp = full.width > 0 ? src.size.width / full.width : 1.0f;
            Rect in = capInsets_;
            // Without usable insets the picture is cut into equal thirds.
            if (in.size.width <= 0 || in.size.height <= 0)
                in = Rect(full.width / 3, full.height / 3, full.width / 3, full.height / 3);
            float sx[4] = {0, in.minX(), in.maxX(), full.width};
            float sy[4] = {0, in.minY(), in.maxY(), full.height};  // from the picture's top
            float right = full.width - in.maxX(), bottom = full.height - in.maxY();
            // A picture 30 wide with insets from 10 to 20, on a button 100 wide, gives columns at
            // 0, 10, 90 and 100: the corners stay 10 wide and the middle stretches from 10 to 80.
            float dx[4] = {0, in.minX(), contentSize_.width - right, contentSize_.width};
            // Destination rows from the top down, in y-up points.
            float dyTop[4] = {contentSize_.height, contentSize_.height - in.minY(), bottom, 0};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    float w = dx[c + 1] - dx[c], h = dyTop[r] - dyTop[r + 1];
                    // Insets at the picture's edge give empty strips. A button narrower than its
                    // two corners gives a negative middle: at width 15 the columns are 0, 10, 5
                    // and 15, so the middle is skipped and the corners overlap.
                    if (w <= 0 || h <= 0)
                        continue;
                    // Insets are in points and the source in pixels: at 2 pixels per point, a cut
                    // at 10 points lies 20 pixels into the source. Source rows count down from the
                    // top, while the target's origin is its lower edge.
                    Rect s(src.origin.x + sx[c] * ppp, src.origin.y + sy[r] * ppp,
                           (sx[c + 1] - sx[c]) * ppp, (sy[r + 1] - sy[r]) * ppp);
                    renderer.drawQuad(tex, s, Rect(dx[c], dyTop[r + 1], w, h), toWorld, color);
                }
            }
        }
    }
    if (title_ && !title_->getString().empty()) {
        // The title is part of the button: the press tint and the opacity reach it too.
        Tint t{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
        title_->visit(renderer, toWorld, t);
    }
}

// The image is the normal picture's name whichever state is showing, and an absent picture or
// title leaves its key out. "touch" is true only when the button is both enabled and open to
// touches.
void Button::describe(ValueMap& out) const {
    if (!normalName_.empty())
        out["image"] = normalName_;
    if (title_ && !title_->getString().empty())
        out["text"] = title_->getString();
    out["touch"] = touchEnabled_ && enabled_;
}

}  // namespace mk
