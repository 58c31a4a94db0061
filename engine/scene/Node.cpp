// SPDX-License-Identifier: MIT
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace mk {

namespace {

// Runs a tree of nodes that hold references to their children, place themselves relative to their
// parent and pass drawing, entering and leaving down the tree. A change of child order just sets a
// dirty flag; the sort happens when the list is next read through getChildren or drawn by visit.
// Entering and leaving the scene switch the node's timers, actions and listeners on and off in the
// director's services. World transforms are worked out from the parent chain at each request,
// while visit composes them on its way down.
std::uint64_t nextArrival = 0;

// The children as they stand, each kept alive: a child's callback may add or remove siblings.
std::vector<RefPtr<Node>> heldCopy(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

}  // namespace

Node* Node::create() {
    return createNode<Node>();
}

Node::Node() : arrival_(++nextArrival) {}

Node::~Node() {
    for (Node* child : children_) {
        // A child that someone else still holds survives this release, so its link to the dying
        // parent is cut first.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The services outlive every node but the ones freed while the director itself goes.
    Director* d = Director::getInstance();
    if (d->getScheduler()) {
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
        d->unbindKeysOf(this);
    }
}

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}
ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

// --- children ------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->z_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is left where it is: to move it, remove it from the old
    // parent first.
    if (!child || child == this || child->parent_)
        return;
    child->retain();
    child->parent_ = this;
    child->z_ = localZOrder;
    child->arrival_ = ++nextArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // Under a running parent the child enters at once, after it is linked in, so its callbacks can
    // already reach the parent and siblings. Otherwise it waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child)
        return;
    // Set before the child is added, because its onEnter may run inside addChild and look at the
    // tag.
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child)
        return;
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Keep the child alive through its exit callbacks, then hand the parent's reference to
    // the pool: whatever callback removed it may still be running on it.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its timers and actions. A running child had them paused in
    // onExit, and its next onEnter resumes them.
    if (cleanup)
        child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    // Compares pointers without following them, so null or a node that is not a child here is
    // ignored.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    detachChild(child, static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Removes one child at most: the first match in drawing order, even if several share the tag.
    if (Node* c = getChildByTag(tag))
        removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name))
        removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

void Node::sortChildren() const {
    if (!childrenDirty_)
        return;
    // Ties in z go by arrival number. With A at arrival 5 and B at 6, both at z 0, A is drawn
    // first; reorderChild(A, 0) gives A a newer number, say 7, and puts it after B.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    // The caller gets the live list, not a copy. Adding or removing children while walking it
    // invalidates the iteration, which is why the lifecycle methods below walk a held copy.
    sortChildren();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag)
            return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name)
            return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // The root of a detached subtree is usually no Scene, and the cast then gives null. A scene
    // asked for its own scene returns itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
    // Unlike reorderChild this keeps the arrival number, so among siblings of the same z the node
    // takes the place its age gives it, not the last one.
    z_ = z;
    if (parent_)
        parent_->childrenDirty_ = true;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this)
        return;
    child->z_ = localZOrder;
    child->arrival_ = ++nextArrival;
    childrenDirty_ = true;
}

// --- geometry ------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    position_ = p;
}
void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
}
Vec2 Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}
void Node::setContentSize(const Size& size) {
    contentSize_ = size;
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
}

AffineTransform Node::getNodeToParentTransform() const {
    // The factor written last acts on a point first. With position (100, 50), size 40 x 20, anchor
    // (0.5, 0.5) and scale 2, the local corner (0, 0) moves to (-20, -10) by the anchor, to (-40,
    // -20) by the scale and to (60, 30) by the position.
    AffineTransform t = AffineTransform::translation(position_.x, position_.y);
    if (rotation_ != 0)
        t = t * AffineTransform::rotation(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1)
        t = t * AffineTransform::scale(scaleX_, scaleY_);
    // With the anchor left out, the bottom-left corner lands on the position, and scale and
    // rotation work about that corner too.
    if (!ignoreAnchor_) {
        Vec2 a = getAnchorPointInPoints();
        if (a.x != 0 || a.y != 0)
            t = t * AffineTransform::translation(-a.x, -a.y);
    }
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // The anchor counts here even when ignoreAnchor_ keeps it out of positioning.
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::setFillsScreenHeight(bool fills) {
    fillsScreenHeight_ = fills;
    if (fills)
        fitScreenHeight(Director::getInstance()->getScreenRect());
}

void Node::fitScreenHeight(const Rect& screen) {
    // The content size is in the node's own units, before scaling: a screen 800 high at scaleY 2
    // needs a height of 400. The lower bound keeps a zero scale from dividing by zero.
    setContentSize(Size(contentSize_.width, screen.size.height / std::max(1e-6f, scaleY_)));
    // Measured after the resize, since the anchor offset grows with the size. At position y 300,
    // anchor y 0.5 and a scaled height of 800, the bottom is at -100; for a screen starting at 0
    // the node moves up by 100. Fitting again to the same screen moves nothing.
    const Rect box = getBoundingBox();
    setPosition(position_ + Vec2(0, screen.minY() - box.minY()));
}

void Node::setFillsScreenWidth(bool fills) {
    fillsScreenWidth_ = fills;
    // Off the screen it keeps the design's width, that its children are placed in, until it
    // enters: only then is its parent's space known.
    if (fills && running_)
        fitScreenWidth(Director::getInstance()->getScreenRect());
}

void Node::fitScreenWidth(const Rect& screen) {
    // The screen in the parent's space: a node inside a centred column reaches past it.
    const Rect target = parent_ ? parent_->getWorldToNodeTransform().applyToRect(screen) : screen;
    // Kept from before the resize, to tell how far the children must move.
    const float oldWidth = contentSize_.width;
    setContentSize(
        Size(target.size.width / std::max(1e-6f, std::fabs(scaleX_)), contentSize_.height));
    const Rect box = getBoundingBox();
    setPosition(position_ + Vec2(target.minX() - box.minX(), 0));
    // What it holds was placed for its old width and stays about its middle.
    const float shift = (contentSize_.width - oldWidth) / 2;
    // From 400 to 1000 wide the middle goes from 200 to 500, so each child moves by 300. A
    // repeated fit to the same width gives a shift of 0 and the children do not drift.
    if (shift != 0)
        for (Node* child : children_) child->setPosition(child->getPosition() + Vec2(shift, 0));
}

bool Node::spansWidth(float width) const {
    if (!followsWindowWidth())
        return false;
    const Rect box = getBoundingBox();
    // Both the position and the left edge must be at 0, within half a point. A column 400 wide,
    // centred by its anchor at x 200, has its left edge at 0 as well, but its position tells it
    // apart from a container.
    return std::fabs(position_.x) < 0.5f && std::fabs(box.minX()) < 0.5f &&
           std::fabs(box.size.width - width) < 0.5f;
}

void Node::relayoutWidth(float oldWidth, float newWidth) {
    setContentSize(Size(newWidth, contentSize_.height));
    const float shift = (newWidth - oldWidth) / 2;
    for (Node* child : children_) {
        // The child still has its old size here, so it is compared with the old width. From 400 to
        // 1000, a spanning child becomes 1000 wide and a button at x 200 goes to 500.
        if (child->spansWidth(oldWidth))
            child->relayoutWidth(oldWidth, newWidth);
        else
            child->setPosition(child->getPosition() + Vec2(shift, 0));
    }
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- appearance ----------------------------------------------------------------------------

bool Node::isVisibleOnScreen() const {
    // Looks at the visible flags alone: a node that is fully transparent, outside the screen or in
    // no scene can still give true.
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_)
            return false;
    return true;
}

std::uint8_t Node::getDisplayedOpacity() const {
    // Held as a float along the chain and rounded once at the end: 128 under a cascading parent of
    // 129 gives 64.75, shown as 65.
    float a = opacity_;
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_)
        a = a * p->opacity_ / 255.0f;
    return static_cast<std::uint8_t>(a + 0.5f);
}

Color3B Node::getDisplayedColor() const {
    float r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255.0f;
        g = g * p->color_.g / 255.0f;
        b = b * p->color_.b / 255.0f;
    }
    return {static_cast<std::uint8_t>(r + 0.5f), static_cast<std::uint8_t>(g + 0.5f),
            static_cast<std::uint8_t>(b + 0.5f)};
}

void Node::setUserObject(Ref* object) {
    userObject_ = object;
}

// --- actions -------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    // On a node not yet in the running scene the action is added paused, and starts when onEnter
    // resumes the node. The timers below are scheduled by the same rule.
    getActionManager()->addAction(action, this, isPaused());
    return action;
}

void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, this);
}
int Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- timers --------------------------------------------------------------------------------

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, Scheduler::kRepeatForever, 0,
                             isPaused(), key);
}

void Node::schedule(TimerCallback callback, const std::string& key) {
    schedule(std::move(callback), 0.0f, key);
}

void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, isPaused(), key);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    // A repeat count of 0 means a single call.
    getScheduler()->schedule(std::move(callback), this, 0, 0, delay, isPaused(), key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}
void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForTarget(this);
}
bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, this);
}

// Shares the key space of the node's other timers, so a timer scheduled under this key would take
// the place of the update timer. Calling scheduleUpdate twice likewise leaves one.
static const char* const kUpdateKey = "__update";

void Node::scheduleUpdate() {
    schedule([this](float dt) { update(dt); }, 0.0f, kUpdateKey);
}
void Node::unscheduleUpdate() {
    unschedule(kUpdateKey);
}

// --- lifecycle -----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are entered, so that a child added by a callback meanwhile enters
    // through addChild.
    running_ = true;
    // Also lifts a pause() made before the node entered.
    resume();
    if (fillsScreenWidth_)
        fitScreenWidth(Director::getInstance()->getScreenRect());
    // A callback may have removed a later sibling or already brought it in. The checks skip both,
    // so no child enters twice or after it has left.
    for (auto& c : heldCopy(getChildren()))
        if (c->parent_ == this && !c->running_)
            c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    for (auto& c : heldCopy(getChildren()))
        if (c->parent_ == this)
            c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (auto& c : heldCopy(getChildren()))
        if (c->parent_ == this)
            c->onExitTransitionDidStart();
}

void Node::onExit() {
    running_ = false;
    pause();
    // The flag is left to explicit pauses; isPaused() still reports true, since the node no longer
    // runs.
    paused_ = false;
    for (auto& c : heldCopy(getChildren()))
        if (c->parent_ == this && c->running_)
            c->onExit();
}

void Node::cleanup() {
    // Event listeners stay registered through a cleanup; the destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : children_) c->cleanup();
}

void Node::pause() {
    // Acts on this node alone: its children keep running.
    paused_ = true;
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    paused_ = false;
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- drawing -------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, const Tint& inherited) {
    // Hides the whole subtree, as the children are reached from here.
    if (!visible_)
        return;
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    float a = inherited.a * opacity_ / 255.0f;
    float r = inherited.r * color_.r / 255.0f;
    float g = inherited.g * color_.g / 255.0f;
    float b = inherited.b * color_.b / 255.0f;
    // Bytes are made for this node's own draw call alone. The children get the float factors, so
    // rounding does not add up with depth.
    auto byte = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
    Color4B displayed(byte(r), byte(g), byte(b), byte(a));
    Tint down = inherited;
    if (cascadeOpacity_)
        down.a = a;
    if (cascadeColor_) {
        down.r = r;
        down.g = g;
        down.b = b;
    }
    sortChildren();
    // Shared by both loops: the list is sorted, so the first stops at the first child with z of 0
    // or more and the second goes on from there. Children at z -1, 0 and 2 are drawn as -1, the
    // node itself, 0, 2.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(renderer, toWorld, down);
    draw(renderer, toWorld, displayed);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, toWorld, down);
}

void Node::visit() {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r)
        return;
    AffineTransform parent =
        parent_ ? parent_->getNodeToWorldTransform() : AffineTransform::identity();
    // The ancestors give their transform but not their colour, opacity or visibility: the tint
    // starts at full white.
    visit(*r, parent, Tint{});
}

}  // namespace mk
