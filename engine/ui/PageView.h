// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"

namespace mk {

class EventListenerTouchOneByOne;
class Touch;

// Pages side by side, one page the size of the view each; the player drags them sideways.
// Released after a drag of at least the scroll threshold, the view turns to the neighbouring
// page in the drag's direction; otherwise it snaps back. Pages outside the view are not
// drawn. Touches that start inside the view are claimed; the view swallows them unless
// setSwallowTouches(false) lets listeners below see them too.
class PageView : public Node {
public:
    enum class EventType { TurningPage };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static PageView* create();
    PageView();
    ~PageView() override;
    bool init() override;
    std::string typeName() const override { return "PageView"; }
    void describe(ValueMap& out) const override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               const Tint& inherited) override;
    void setContentSize(const Size& size) override;
    // Across the window, a page view takes a new width with its pages and keeps showing the
    // page it showed (a slide under way ends there).
    bool followsWindowWidth() const override { return true; }
    void relayoutWidth(float oldWidth, float newWidth) override;

    void addPage(Node* page);
    void insertPage(Node* page, int index);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Node*>& getPages() const { return pages_; }
    Node* getPage(int index) const;
    int getCurrentPageIndex() const { return current_; }
    // Jumps without animation.
    void setCurrentPageIndex(int index);
    // Slides to the page in `seconds` (default 0.3).
    void scrollToPage(int index, float seconds = 0.3f);

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // Drag distance in points that turns a page (16 by default).
    void setCustomScrollThreshold(float points) { threshold_ = points; }
    void addEventListener(Callback callback) { callback_ = std::move(callback); }
    // Horizontal offset of the page strip: 0 shows page 0, -width shows page 1.
    float getScrollOffset() const { return offset_; }
    bool isScrolling() const { return scrolling_; }

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void layoutPages();
    void tickScroll(float dt);

    std::vector<Node*> pages_;  // also children; listed here in page order
    RefPtr<EventListenerTouchOneByOne> listener_;
    Callback callback_;
    int current_ = 0;
    float offset_ = 0;
    float dragStartOffset_ = 0;
    float threshold_ = 16;
    bool touchEnabled_ = true;
    bool dragging_ = false;
    int dragTouch_ = -1;
    bool scrolling_ = false;
    float scrollFrom_ = 0, scrollTo_ = 0;
    double scrollElapsed_ = 0, scrollDuration_ = 0;
};

}  // namespace mk
