// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace mk {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Colour and opacity that a node hands down to its children while drawing: the factors of
// its ancestors that cascade, each 0..1.
struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
};

// The scene-graph node. Points, origin bottom-left, y up. The transform to the parent is
// translate(position) * rotate(rotation, clockwise) * scale * translate(-anchor in points);
// layers and scenes leave the anchor out of positioning until one is set on them.
//
// Ownership: see Ref. A parent holds a reference to each child; removal hands that reference
// to the autorelease pool, so a removed node lives at least until the frame ends. Timers and
// actions of a node run only while it is in the running scene and not paused.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;

    // Initialisation run by create(); a false result makes create() return null.
    virtual bool init() { return true; }

    // --- children --------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);

    // Children in drawing order: by local z, ties in insertion order.
    const std::vector<Node*>& getChildren() const;
    int getChildrenCount() const { return static_cast<int>(children_.size()); }
    Node* getParent() const { return parent_; }
    // First direct child with that tag or name, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    // The scene this node is in (walking up), or null.
    Scene* getScene() const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void reorderChild(Node* child, int localZOrder);

    // --- geometry ----------------------------------------------------------------------------
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    // The x scale (the common case of a uniform scale).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // A background or a cover that must reach the top and the bottom of the screen, also on a
    // screen taller than the window: its height and bottom follow the screen (in its
    // parent's space, which must start at the window's bottom). Set once it has its size,
    // anchor and position; the director keeps it fitted when the screen changes.
    void setFillsScreenHeight(bool fills);
    bool fillsScreenHeight() const { return fillsScreenHeight_; }
    virtual void fitScreenHeight(const Rect& screen);
    // A cover, dimmer or flash that must reach the left and right edges of the screen as well,
    // also where the screen is wider than the design (landscape): its width and left edge
    // follow the screen, in whatever space its parent has. Kept fitted like the height.
    void setFillsScreenWidth(bool fills);
    bool fillsScreenWidth() const { return fillsScreenWidth_; }
    virtual void fitScreenWidth(const Rect& screen);
    // Containers that take the window's width when a resize changes it, if they span their
    // parent from its origin (layers and scenes; a page view too, with its pages). The rest
    // move with their parent's centre.
    virtual bool followsWindowWidth() const { return false; }
    // Whether this node sits at its parent's origin, follows the window's width and is as
    // wide as `width`: a screen-wide container, not a column that happens to be as wide.
    bool spansWidth(float width) const;
    // A resize from `oldWidth` to `newWidth` points: takes the new width, lays out again the
    // children that span it and moves the others by half the change, so columns stay centred.
    virtual void relayoutWidth(float oldWidth, float newWidth);
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Relative to the anchor point rather than the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;
    // The content rectangle on screen (design points of the visible area).
    Rect getWorldBoundingBox() const;

    // --- appearance --------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleOnScreen() const;
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t getOpacity() const { return opacity_; }
    // Opacity as drawn: this node's times those of the ancestors that cascade to it.
    std::uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- identity and slots ------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Retained while set.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }

    // --- actions -------------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // --- timers (keyed per node) -------------------------------------------------------------
    using TimerCallback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffeu;
    // Every `interval` seconds (0: every frame). Scheduling a key again replaces that timer.
    void schedule(TimerCallback callback, float interval, const std::string& key);
    // Every frame.
    void schedule(TimerCallback callback, const std::string& key);
    // After `delay`, then every `interval`, `repeat` + 1 times in all (or kRepeatForever).
    void schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // Once after `delay` (0: on the next frame).
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    // --- lifecycle ---------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    bool isPaused() const { return paused_ || !running_; }
    // Pauses this node's timers, actions and listeners.
    void pause();
    void resume();

    // --- drawing -------------------------------------------------------------------------------
    // Draws this node and its children in z order: negative z first, then the node itself,
    // then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld,
                       const Tint& inherited);
    // Draws the running content into the director's current renderer (used with a render
    // texture between begin() and end()).
    void visit();
    // Draws this node's own content; `color` holds the displayed colour and opacity.
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*toWorld*/,
                      Color4B /*color*/) {}

    // --- introspection -----------------------------------------------------------------------
    // The class name shown in dumps; game classes may give their own.
    virtual std::string typeName() const { return "Node"; }
    // Adds the type-specific dump fields ("text", "image", "touch").
    virtual void describe(ValueMap& /*out*/) const {}

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

protected:
    // Detaches a child: exit, optional cleanup, and the parent's reference goes to the pool.
    void detachChild(Node* child, std::size_t index, bool cleanup);
    void sortChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool fillsScreenHeight_ = false;
    bool fillsScreenWidth_ = false;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool running_ = false;
    bool paused_ = false;
    RefPtr<Ref> userObject_;
};

// create() for node classes made by an init of their own (initWithFile, initWithColor, ...):
// allocate, call `init` on the node with the arguments, hand to the pool; null when it fails.
template <class T, class Init, class... Args>
T* createNodeWith(Init&& init, Args&&... args) {
    T* node = new T();
    if (!std::invoke(std::forward<Init>(init), *node, std::forward<Args>(args)...)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// create() for node classes made by init().
template <class T, class... Args>
T* createNode(Args&&... args) {
    return createNodeWith<T>(
        [](T& node, auto&&... a) { return node.init(std::forward<decltype(a)>(a)...); },
        std::forward<Args>(args)...);
}

}  // namespace mk
