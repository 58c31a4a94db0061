// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/screen/ViewCommon.h"

namespace mk {
class EventListenerTouchOneByOne;
class LayerColor;
class PageView;
class Touch;
}  // namespace mk

// The help overlay: five help pictures in a horizontal page view over a darkened screen. A
// swipe turns the page; a touch that stays put closes the help and reports onClosed. The last page
// carries two areas that open the maker's social pages.
class HelpScene : public mk::Layer {
public:
    static constexpr int kPageCount = 5;
    static constexpr int kLinkTag1 = '#';  // 35
    static constexpr int kLinkTag2 = '$';  // 36

    static HelpScene* create();
    bool init() override;
    std::string typeName() const override { return "HelpScene"; }

    void setOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }

    bool onTouchBegan(mk::Touch* touch, mk::Event* event);
    void onTouchMoved(mk::Touch* touch, mk::Event* event);
    void onTouchEnded(mk::Touch* touch, mk::Event* event);
    void onTouchCancelled(mk::Touch* touch, mk::Event* event);
    void Event_Link(mk::Ref* sender, mk::Button::TouchEventType type);

    mk::PageView* getPageView() const { return pageView_; }
    bool isClosing() const { return closing_; }

private:
    void createPages();
    void close();

    std::function<void()> onClosed_;
    mk::EventListenerTouchOneByOne* touchListener_ = nullptr;
    float tapSlop_ = 16.0f;
    mk::Vec2 startLocation_;
    mk::Vec2 currentLocation_;
    bool moved_ = false;
    mk::Size screenSize_;
    mk::PageView* pageView_ = nullptr;
    int pageCount_ = kPageCount;
    mk::LayerColor* curtain_ = nullptr;
    mk::Button* linkArea1_ = nullptr;
    mk::Button* linkArea2_ = nullptr;
    // A link area stays touchable while it is blocked after opening its link, so that it
    // still takes a touch on it (and the help does not close), but does nothing with it.
    bool linkBlocked_[2] = {false, false};
    // The finger being followed; other fingers are swallowed but ignored, so a second finger
    // can neither close the help in the middle of a swipe nor reach the title below.
    int activeTouch_ = -1;
    bool closing_ = false;
};
