// SPDX-License-Identifier: MIT
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/render/Renderer.h"

namespace mk {

namespace {
// Keeps the pages in a strip placed by one horizontal offset, which is 0 at page 0 and falls by
// one view width per page. Drags, slides and jumps each change that offset and then place the
// pages again from it. A touch inside the view stops a slide and drags the strip; its release
// starts a slide to the current page or a neighbour. The current index changes when a slide
// starts, not when it arrives.
const char* const kScrollKey = "__pageview_scroll";
}

PageView* PageView::create() {
    return createNode<PageView>();
}

PageView::PageView() {
    cascadeOpacity_ = true;
    cascadeColor_ = true;
}

PageView::~PageView() {
    // The listener's callbacks hold a bare `this`, so it must leave the dispatcher before the view
    // is gone.
    if (listener_ && listener_->isRegistered())
        getEventDispatcher()->removeEventListener(listener_);
}

bool PageView::init() {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    // A cancelled touch settles the strip on a page just as a release does.
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

void PageView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The offset is in points, so it follows the width: page 2 is at -600 with width 300 and at
    // -800 with width 400.
    offset_ = -static_cast<float>(current_) * size.width;
    layoutPages();
}

void PageView::relayoutWidth(float oldWidth, float newWidth) {
    // Each page is as wide as the view: its own content moves with its centre.
    for (Node* page : pages_) page->relayoutWidth(oldWidth, newWidth);
    // Children that are not pages keep their distance from the view's centre, hence half the
    // change in width.
    for (Node* child : getChildren())
        if (std::find(pages_.begin(), pages_.end(), child) == pages_.end())
            child->setPosition(child->getPosition() + Vec2((newWidth - oldWidth) / 2, 0));
    // Lets a drag under way go on from the same page: on page 1, going from 300 to 400 wide, a
    // start of -300 becomes -400.
    dragStartOffset_ += static_cast<float>(current_) * (oldWidth - newWidth);
    setContentSize(Size(newWidth, contentSize_.height));
    // The slide's two ends were computed for the old width, so it is cut short at its target page.
    if (scrolling_)
        setCurrentPageIndex(current_);
}

void PageView::setSwallowTouches(bool swallow) {
    if (listener_)
        listener_->setSwallowTouches(swallow);
}

bool PageView::isSwallowTouches() const {
    return listener_ && listener_->isSwallowTouches();
}

void PageView::addPage(Node* page) {
    insertPage(page, static_cast<int>(pages_.size()));
}

void PageView::insertPage(Node* page, int index) {
    if (!page || page->getParent())
        return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    pages_.insert(pages_.begin() + index, page);
    addChild(page);
    layoutPages();
}

void PageView::removePageAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    Node* page = pages_[static_cast<std::size_t>(index)];
    pages_.erase(pages_.begin() + index);
    removeChild(page);
    // With three pages and the last one current, removing it takes the index from 2 to 1. The max
    // keeps the upper bound at 0 when no page is left.
    current_ = std::clamp(current_, 0, std::max(0, static_cast<int>(pages_.size()) - 1));
    offset_ = -static_cast<float>(current_) * contentSize_.width;
    layoutPages();
}

void PageView::removeAllPages() {
    for (Node* p : pages_) removeChild(p);
    pages_.clear();
    current_ = 0;
    offset_ = 0;
}

Node* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

void PageView::layoutPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Node* p = pages_[i];
        // Pages are laid out by their corner, whatever their anchor.
        Vec2 a = p->isIgnoreAnchorPointForPosition() ? Vec2() : p->getAnchorPointInPoints();
        // With width 300 and offset -300, page 1 lands at 0 and page 2 at 300, each shifted by its
        // scaled anchor.
        p->setPosition(offset_ + static_cast<float>(i) * contentSize_.width + a.x * p->getScaleX(),
                       a.y * p->getScaleY());
    }
}

void PageView::setCurrentPageIndex(int index) {
    if (pages_.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    // A slide left running would overwrite the new offset at its next tick.
    unschedule(kScrollKey);
    scrolling_ = false;
    current_ = index;
    offset_ = -static_cast<float>(index) * contentSize_.width;
    layoutPages();
}

void PageView::scrollToPage(int index, float seconds) {
    if (pages_.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    bool turned = index != current_;
    current_ = index;
    // Starting from the present offset lets a new slide take over from a drag or another slide
    // without a jump.
    scrollFrom_ = offset_;
    scrollTo_ = -static_cast<float>(index) * contentSize_.width;
    scrollElapsed_ = 0;
    scrollDuration_ = std::max(0.0f, seconds);
    scrolling_ = true;
    schedule([this](float dt) { tickScroll(dt); }, kScrollKey);
    if (scrollDuration_ <= 0)
        tickScroll(0);
    if (turned && callback_) {
        // The callback may drop the last outside reference to the view; this one holds it until
        // the call returns.
        RefPtr<PageView> keep(this);
        callback_(this, EventType::TurningPage);
    }
}

void PageView::tickScroll(float dt) {
    scrollElapsed_ += dt;
    double t = scrollDuration_ > 0 ? std::min(1.0, scrollElapsed_ / scrollDuration_) : 1.0;
    // Decelerating slide (quadratic ease out).
    double e = 1.0 - (1.0 - t) * (1.0 - t);
    // Halfway in time, t = 0.5 gives e = 0.75, so a slide from 0 to -300 is already at -225.
    offset_ = static_cast<float>(scrollFrom_ + (scrollTo_ - scrollFrom_) * e);
    layoutPages();
    if (t >= 1.0) {
        scrolling_ = false;
        unschedule(kScrollKey);
    }
}

bool PageView::onTouchBegan(Touch* touch) {
    // A second finger is refused while one is dragging.
    if (!touchEnabled_ || dragging_ || !isVisibleOnScreen() || pages_.empty())
        return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p))
        return false;
    dragging_ = true;
    dragTouch_ = touch->getId();
    unschedule(kScrollKey);
    scrolling_ = false;
    dragStartOffset_ = offset_;
    return true;
}

void PageView::onTouchMoved(Touch* touch) {
    if (!dragging_ || touch->getId() != dragTouch_)
        return;
    // Horizontal drag in the view's own scale.
    Vec2 a = convertToNodeSpace(touch->getStartLocation());
    Vec2 b = convertToNodeSpace(touch->getLocation());
    // Three pages of width 300 allow offsets from -600 to 0, so the strip cannot be dragged past
    // its ends.
    float minOffset = -static_cast<float>(pages_.size() - 1) * contentSize_.width;
    offset_ = std::clamp(dragStartOffset_ + (b.x - a.x), minOffset, 0.0f);
    layoutPages();
}

void PageView::onTouchEnded(Touch* touch) {
    if (!dragging_ || touch->getId() != dragTouch_)
        return;
    dragging_ = false;
    dragTouch_ = -1;
    Vec2 a = convertToNodeSpace(touch->getStartLocation());
    Vec2 b = convertToNodeSpace(touch->getLocation());
    float dx = b.x - a.x;
    int target = current_;
    if (dx <= -threshold_)
        target = current_ + 1;
    if (dx >= threshold_)
        target = current_ - 1;
    // With the threshold at 16, a travel of -20 goes to the next page and one of 10 slides back to
    // the current page. A target beyond either end is clamped in scrollToPage.
    scrollToPage(target);
}

void PageView::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                     const Tint& inherited) {
    // Only pages that overlap the view are drawn; the rest lie off to the sides.
    std::vector<std::pair<Node*, bool>> hidden;
    for (Node* p : pages_) {
        float x = p->getPositionX() - (p->isIgnoreAnchorPointForPosition()
                                           ? 0.0f
                                           : p->getAnchorPointInPoints().x * p->getScaleX());
        bool outside = x >= contentSize_.width || x + contentSize_.width <= 0;
        // Pages that were already hidden are not recorded, so they stay hidden after the draw.
        if (outside && p->isVisible()) {
            hidden.emplace_back(p, true);
            p->setVisible(false);
        }
    }
    Node::visit(renderer, parentToWorld, inherited);
    for (auto& [p, v] : hidden) p->setVisible(v);
}

void PageView::describe(ValueMap& out) const {
    out["touch"] = touchEnabled_;
}

}  // namespace mk
