// SPDX-License-Identifier: MIT
#include "game/scenes/HelpScene.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/io/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/ui/PageView.h"
#include "game/platform/Links.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

namespace {
// Out of 255, so the curtain settles at about 70 % black and what lies behind the help stays
// faintly visible.
constexpr std::uint8_t kCurtainOpacity = 178;
constexpr float kFadeInSeconds = 0.4f;
constexpr float kFadeOutSeconds = 0.3f;
// How long a link ignores further events after it has been tapped.
constexpr float kLinkBlockSeconds = 1.0f;
}  // namespace

HelpScene* HelpScene::create() {
    return createNode<HelpScene>();
}

// Sets up input first, then the curtain, then the pages. screenSize_ and pageCount_ must be set
// before createPages() runs, because it sizes and counts the pages from them.
bool HelpScene::init() {
    if (!Layer::init())
        return false;
    screenSize_ = Director::getInstance()->getWinSize();

    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->setBlocksEverythingBelow(true);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    // From the keyboard or a pad: left and right turn the pages (the focus does that), the back
    // key closes, and so do Enter and Space, the tap, where no link on the page takes them.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::Back || key == KeyCode::Enter || key == KeyCode::Space)
            close();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    pageCount_ = kPageCount;

    // The curtain is built opaque and then made transparent, so the fade alone decides how dark it
    // gets. At order 1 it stays behind the page view, which is added at order 100.
    curtain_ = view::makeScreenLayer(Color4B(0, 0, 0, 255));
    curtain_->setOpacity(0);
    addChild(curtain_, 1);
    curtain_->runAction(FadeTo::create(kFadeInSeconds, kCurtainOpacity));

    createPages();
    return true;
}

// Builds one page per help picture, each with a page number, and puts the two link areas on the
// last one. The view starts transparent; opacity cascades from it through each page, so the single
// fade at the end brings in everything together.
void HelpScene::createPages() {
    pageView_ = PageView::create();
    pageView_->setName("HelpPages");
    pageView_->setTouchEnabled(true);
    // The layer's own listener must see the touches on the pages too: it tells a tap from a
    // swipe.
    pageView_->setSwallowTouches(false);
    pageView_->setContentSize(screenSize_);
    pageView_->setCascadeOpacityEnabled(true);
    pageView_->setOpacity(0);

    SpriteFrameCache::getInstance().addSpriteFramesWithFile("Help.plist", "Help.png");

    for (int i = 0; i < pageCount_; ++i) {
        Node* page = Node::create();
        page->setContentSize(screenSize_);
        page->setCascadeOpacityEnabled(true);

        // Pages count from 0 but frames from 1: i = 0 gives "Help-01.png". The fixed zero suits
        // single digits only, since a tenth page would ask for "Help-010.png".
        char frame[32];
        std::snprintf(frame, sizeof frame, "Help-0%d.png", i + 1);
        // A missing sheet leaves the page without its picture; paging and closing still work.
        Sprite* picture = Sprite::createWithSpriteFrameName(frame);
        if (picture) {
            picture->setPosition(screenSize_.width / 2, screenSize_.height / 2);
            picture->setScale(1.0f);
            page->addChild(picture);
        }

        char number[16];
        std::snprintf(number, sizeof number, "%d/5", i + 1);
        Label* label = Label::createWithTTF(number, "Bodoni72-Book.ttf", 24);
        label->setTextColor(Color4B(255, 255, 0, 255));
        label->setPosition(page->getContentSize().width * 0.5f, 160);
        page->addChild(label);

        // The link areas are children of the picture, so their positions are in its coordinates
        // and they move with it when the page turns. Without the picture there are no links. With
        // a pageCount_ of 5, only i = 4 gets here.
        if (i == pageCount_ - 1 && picture) {
            linkArea1_ = view::makeHalfButton("Area_twitter.png");
            linkArea2_ = view::makeHalfButton("Area_twitter_Name.png");
            const std::pair<Button*, Vec2> areas[] = {{linkArea1_, Vec2(384, 756)},
                                                      {linkArea2_, Vec2(450, 508)}};
            const int tags[] = {kLinkTag1, kLinkTag2};
            for (int k = 0; k < 2; ++k) {
                Button* area = areas[k].first;
                // One missing button does not keep the other from being placed.
                if (!area)
                    continue;
                area->setPosition(areas[k].second);
                area->addTouchEventListener(
                    [this](Ref* sender, Button::TouchEventType t) { Event_Link(sender, t); });
                picture->addChild(area, 2, tags[k]);
            }
        }

        pageView_->addPage(page);
    }

    addChild(pageView_, 100);
    // The first page is announced by hand, as no page has been turned yet; the listener below
    // announces the later ones, adding 1 to the index that counts from 0.
    voice::say(text::tr("voice.help", {"1", std::to_string(pageCount_)}));
    pageView_->addEventListener([this](Ref*, PageView::EventType) {
        voice::say(text::tr("voice.help", {std::to_string(pageView_->getCurrentPageIndex() + 1),
                                           std::to_string(pageCount_)}));
    });
    pageView_->runAction(FadeTo::create(kFadeInSeconds, 255));
}

// Follows one finger at a time; activeTouch_ is -1 while there is none. A second finger is still
// claimed, but its id never matches, so it can neither close the help nor alter moved_.
bool HelpScene::onTouchBegan(Touch* touch, Event*) {
    if (activeTouch_ != -1)
        return true;  // swallowed, not followed
    activeTouch_ = touch->getId();
    startLocation_ = currentLocation_ = touch->getLocation();
    // A touch starts as a tap whatever the one before it did.
    moved_ = false;
    return true;
}

void HelpScene::onTouchMoved(Touch* touch, Event*) {
    if (touch->getId() != activeTouch_)
        return;
    currentLocation_ = touch->getLocation();
    // Truncated distances per axis; the last move decides, so a finger that wanders off and
    // comes back before release still taps.
    const int dx = std::abs(static_cast<int>(currentLocation_.x - startLocation_.x));
    // Truncation favours the tap: with a tapSlop_ of 10, a drift of 9.9 counts as 9 and still
    // closes, while 10 on either axis makes it a swipe.
    const int dy = std::abs(static_cast<int>(currentLocation_.y - startLocation_.y));
    const int slop = static_cast<int>(tapSlop_);
    moved_ = dx >= slop || dy >= slop;
}

void HelpScene::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() != activeTouch_)
        return;
    activeTouch_ = -1;
    if (moved_) {
        moved_ = false;  // a page swipe; the page view turns the page
        return;
    }
    close();
}

// A cancelled touch frees the slot for the next finger but never closes the help, even if it had
// not moved.
void HelpScene::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != activeTouch_)
        return;
    activeTouch_ = -1;
    moved_ = false;
}

// Both a tap and the keys end here. The key listener stays on during the fade, so closing_ is what
// stops a second press from calling onClosed_ and starting the fades again. It is set before the
// callback, so a call to close() from there returns at once.
void HelpScene::close() {
    if (closing_)
        return;
    closing_ = true;
    if (onClosed_)
        onClosed_();
    // Null when the last page had no picture or the button could not be made.
    if (linkArea1_)
        linkArea1_->setTouchEnabled(false);
    if (linkArea2_)
        linkArea2_->setTouchEnabled(false);
    curtain_->runAction(FadeTo::create(kFadeOutSeconds, 0));
    pageView_->runAction(
        Sequence::create(FadeTo::create(kFadeOutSeconds, 0), RemoveSelf::create()));
    // From here on this layer no longer takes touches, although it is still fading out.
    touchListener_->setEnabled(false);
    // The emptied layer goes as well, once its content has faded; the owner forgot it on 4.
    runAction(Sequence::create(DelayTime::create(kFadeOutSeconds), RemoveSelf::create()));
}

void HelpScene::Event_Link(Ref* sender, Button::TouchEventType type) {
    auto* area = dynamic_cast<Button*>(sender);
    if (!area)
        return;
    // Each link has its own block, so tapping one leaves the other usable. While blocked, a link
    // ignores every event, tint changes included.
    bool& blocked = linkBlocked_[area == linkArea2_ ? 1 : 0];
    if (blocked)
        return;
    switch (type) {
        case Button::TouchEventType::Began:
            area->setColor(view::kPressedTint);
            break;
        case Button::TouchEventType::Canceled:
            area->setColor(view::kReleasedTint);
            break;
        case Button::TouchEventType::Ended: {
            area->setColor(view::kReleasedTint);
            // Set before the address is opened, so a quick second tap cannot open it twice. The
            // timer runs on the button itself and lifts the block after one second.
            blocked = true;
            area->runAction(Sequence::create(DelayTime::create(kLinkBlockSeconds),
                                             CallFunc::create([&blocked] { blocked = false; })));
            const char* url =
                area->getTag() == kLinkTag1 ? Links::kMakerSocial1 : Links::kMakerSocial2;
            if (Application* app = Application::getInstance())
                app->openURL(url);
            break;
        }
        case Button::TouchEventType::Moved:
            break;
    }
}
