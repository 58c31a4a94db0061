// SPDX-License-Identifier: MIT
#include "game/views/ListView.h"

#include "engine/actions/EaseActions.h"
#include "game/audio/AudioManager.h"
#include "game/views/ModePanel.h"
#include "game/views/PromoAppsStrip.h"
#include "game/views/StatisticsPanel.h"
#include "game/views/TotalsPanel.h"

using namespace mk;

namespace {
// The backdrop hangs by its top edge, so these are heights of that edge: it drops from 2000 to
// 1080 on entry and goes back to 2000 on exit.
const Vec2 kBackdropAway(288, 2000);
const Vec2 kBackdropShown(288, 1080);
// The close button waits below the container's lower edge, rises 224 units to 160, and returns the
// same way.
const Vec2 kCloseAway(288, -64);
const Vec2 kCloseShown(288, 160);
}  // namespace

ListView* ListView::create() {
    return createNode<ListView>();
}

// Builds the empty shell and starts its entrance at once. createView() hangs the content on the
// backdrop afterwards, so a missing backdrop or button picture fails the whole view here.
bool ListView::init() {
    if (!Layer::init())
        return false;
    screenSize_ = Director::getInstance()->getWinSize();

    container_ = view::makeColumn();
    addChild(container_);
    view::swallowAllTouches(this);

    backdrop_ = Sprite::create("Image_Modal_Bg.png");
    if (!backdrop_)
        return false;
    backdrop_->setAnchorPoint(Vec2(0.5f, 1.0f));
    backdrop_->setPosition(kBackdropAway);
    backdrop_->setOpacity(0);
    // Passes the backdrop's opacity on to the foot and the hosted panel; without it they would
    // stay fully visible while the plate fades.
    backdrop_->setCascadeOpacityEnabled(true);
    container_->addChild(backdrop_, 1, "Dodai");
    // The plate's foot reaches below the CLOSE button: nothing of the screen behind shows
    // between them.
    if (Sprite* foot = Sprite::create("Image_Modal_Bg_Foot.png")) {
        foot->setAnchorPoint(Vec2(0.5f, 1.0f));
        foot->setPosition(backdrop_->getContentSize().width / 2, 0);
        backdrop_->addChild(foot, -1, "Dodai_Foot");
    }

    // A sibling of the backdrop, not its child, so it needs a move and a fade of its own.
    closeButton_ = view::makeHalfButton("Btn_Close.png");
    if (!closeButton_)
        return false;
    closeButton_->setPosition(kCloseAway);
    closeButton_->setOpacity(0);
    closeButton_->addTouchEventListener(
        [this](Ref* sender, Button::TouchEventType type) { Event_List_Close(sender, type); });
    container_->addChild(closeButton_, 1, "BTN_CLOSE");

    // Separate actions on one node run side by side: the fade is done after 0.3 seconds, the move
    // after 0.4.
    backdrop_->runAction(EaseElasticOut::create(MoveTo::create(0.4f, kBackdropShown), 1.0f));
    backdrop_->runAction(FadeTo::create(0.3f, 255));
    closeButton_->runAction(EaseElasticOut::create(MoveTo::create(0.4f, kCloseShown), 1.0f));
    closeButton_->runAction(FadeTo::create(0.3f, 255));
    return true;
}

// The panel becomes a child of the backdrop, so its position counts from the backdrop's lower left
// corner and it travels and fades with it.
void ListView::host(Node* panel, const Vec2& position) {
    panel->setPosition(position);
    panel->setCascadeOpacityEnabled(true);
    backdrop_->addChild(panel, 10);
}

// In mode select, filled_ is set after the panel exists, so a failed creation can be tried again.
// The statistics page sets it first and simply leaves out a panel that could not be made.
void ListView::createView(Content content) {
    if (filled_)
        return;

    if (content == Content::ModeSelect) {
        modePanel_ = ModePanel::create();
        if (!modePanel_)
            return;
        filled_ = true;
        modeFlag_ = true;
        host(modePanel_, Vec2(0, 0));
        modePanel_->setOnChosen([this](int) {
            if (closing_)
                return;
            // Set before the owner is told, so that a touch on the close button from here on is
            // ignored.
            closing_ = true;
            if (onClosed_)
                onClosed_();
            close();
        });
        return;
    }

    filled_ = true;
    if (TotalsPanel* totals = TotalsPanel::create())
        host(totals, Vec2(0, 0));
    if (StatisticsPanel* history = StatisticsPanel::create()) {
        history->addLuckChart();
        host(history, Vec2(0, 0));
    }
    if (PromoAppsStrip* apps = PromoAppsStrip::create())
        host(apps, Vec2(288, 694));
}

void ListView::Event_List_Close(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    // A chosen mode may already have closed the list while a finger still rested on the close
    // button; its release must not report a second time.
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    closing_ = true;
    AudioManager::getInstance()->playSe("Mode_CLOSE", false);
    // The list is still used after this callback, by btn_false() and close(), so the owner must
    // leave its removal to close().
    if (onClosed_)
        onClosed_();
    if (modeFlag_ && modePanel_)
        modePanel_->btn_false();
    close();
}

// Both callers set closing_ first, so the exit runs once. It reports nothing itself; onClosed_ has
// been called by then.
void ListView::close() {
    closeButton_->setTouchEnabled(false);
    // The entrance may still be running when the list is closed at once; its ease must not
    // pull the backdrop back while it leaves.
    backdrop_->stopAllActions();
    closeButton_->stopAllActions();
    backdrop_->runAction(MoveTo::create(0.3f, kBackdropAway));
    backdrop_->runAction(FadeTo::create(0.3f, 0));
    closeButton_->runAction(MoveTo::create(0.3f, kCloseAway));
    closeButton_->runAction(FadeTo::create(0.3f, 0));
    // The wait matches the 0.3 seconds of the moves and fades above; change them together, or the
    // exit is cut short or the list lingers unseen.
    runAction(Sequence::create(DelayTime::create(0.3f), RemoveSelf::create()));
}
