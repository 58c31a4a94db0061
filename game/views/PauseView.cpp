// SPDX-License-Identifier: MIT
#include "game/views/PauseView.h"

#include "engine/actions/EaseActions.h"
#include "engine/core/Director.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Navigation.h"
#include "game/screen/Overlay.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

PauseView* PauseView::create() {
    return createNode<PauseView>();
}

bool PauseView::init() {
    if (!Layer::init())
        return false;
    voice::say(text::tr("voice.dialog"));
    windowSize_ = Director::getInstance()->getWinSize();
    container_ = view::makeColumn();
    addChild(container_);
    view::swallowAllTouches(this);
    return true;
}

PauseView* PauseView::openOver(mk::Node* owner, Kind kind, int z, int dimZ,
                               std::function<void()> onCancel) {
    // The back key is closed before the dialog is built; the onCancel passed in is where the owner
    // opens it again.
    view::setBackKey(false);
    AudioManager::getInstance()->playSe("Btn02_ON", false);
    PauseView* dialog = create();
    if (!dialog)
        return nullptr;
    dialog->dim_ = view::openOverDimmer(owner, dialog, z, dimZ, 178, 0.3f);
    dialog->createView(kind);
    // This wrapper takes the dialog's single onCancel slot. Calling setOnCancel on the returned
    // dialog afterwards would replace it, and the dimmer would then stay after a cancel. The raw
    // dialog pointer is usable here because Event_Cancel calls the wrapper while the dialog still
    // exists.
    dialog->setOnCancel([dialog, onCancel = std::move(onCancel)] {
        view::fadeOutAndRemove(dialog->dim_, 0.2f);
        // Cleared before the owner's callback runs, so dimmer() returns null from then on.
        dialog->dim_ = nullptr;
        if (onCancel)
            onCancel();
    });
    return dialog;
}

void PauseView::createView(Kind kind) {
    // The buttons are built once: a second call changes nothing, and the kind of the first
    // successful call stays.
    if (leaveButton_)
        return;
    const bool toTitle = kind == Kind::LeavePlay;

    leaveButton_ = view::makeHalfButton(toTitle ? "Pause_ToTitle_Btn.png" : "Pause_Exit_Btn.png");
    cancelButton_ = view::makeHalfButton("Pause_Cansel_Btn.png");
    // Both buttons or neither: startAction uses the two pointers without a check. With both null,
    // a later call can also try again.
    if (!leaveButton_ || !cancelButton_) {
        leaveButton_ = cancelButton_ = nullptr;
        return;
    }
    leaveButton_->setOpacity(0);
    // The buttons start 200 points either side of the middle at x 288, about halfway between their
    // final heights of 611 and 414.
    leaveButton_->setPosition(Vec2(488, 512));
    leaveButton_->addTouchEventListener([this, toTitle](Ref* sender, Button::TouchEventType t) {
        if (toTitle)
            Event_Title(sender, t);
        else
            Event_Exit(sender, t);
    });
    // The name is the same for both kinds, and Event_Cancel finds the button by it.
    container_->addChild(leaveButton_, 3, "Btn_Pause_Title");

    cancelButton_->setOpacity(0);
    cancelButton_->setPosition(Vec2(88, 512));
    cancelButton_->addTouchEventListener(
        [this](Ref* sender, Button::TouchEventType t) { Event_Cancel(sender, t); });
    container_->addChild(cancelButton_, 3, "Btn_Pause_Cancel");

    // The buttons slide in from either side into a column, leave above cancel.
    leaveButton_->runAction(EaseElasticOut::create(MoveTo::create(0.6f, Vec2(288, 611)), 0.4f));
    leaveButton_->runAction(FadeTo::create(0.3f, 255));
    cancelButton_->runAction(EaseElasticOut::create(MoveTo::create(0.6f, Vec2(288, 414)), 0.4f));
    cancelButton_->runAction(FadeTo::create(0.3f, 255));
}

bool PauseView::startAction() {
    // acted_ is never set back, so one dialog serves one decision, whichever button makes it.
    if (acted_)
        return false;
    acted_ = true;
    leaveButton_->setTouchEnabled(false);
    cancelButton_->setTouchEnabled(false);
    return true;
}

void PauseView::addFadeCover() {
    LayerColor* cover = view::makeBlackCover(0);
    // The cover goes on the view itself, above container_, so that it darkens the buttons too.
    addChild(cover, 999);
    cover->runAction(FadeTo::create(1.2f, 255));
}

void PauseView::Event_Cancel(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    // The type is tested first, so a Began or Moved event does not use up the single action
    // startAction grants.
    if (type != Button::TouchEventType::Ended || !startAction())
        return;
    AudioManager::getInstance()->playSe("Btn02_OFF", false);
    if (onCancel_)
        onCancel_();
    if (Node* n = container_->getChildByName("Btn_Pause_Title"))
        n->runAction(FadeTo::create(0.2f, 0));
    if (Node* n = container_->getChildByName("Btn_Pause_Cancel"))
        n->runAction(FadeTo::create(0.2f, 0));
    // The wait equals the buttons' 0.2 s fade, so the dialog goes once they are invisible.
    runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
}

void PauseView::Event_Title(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || !startAction())
        return;
    addFadeCover();
    // Nothing is saved on the way back to the title: the records in memory carry over.
    scheduleOnce([](float) { AudioManager::getInstance()->pauseBgm(0); }, 1.1f, "pause_bgm");
    // Timed to the cover's 1.2 s fade: the music pauses at 1.1 s and the scene changes when the
    // screen is black.
    scheduleOnce([this](float dt) { EndView(dt); }, 1.2f, "EndView");
}

void PauseView::Event_Exit(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || !startAction())
        return;
    addFadeCover();
    // Saved at once, while the fade starts, because the app ends when ExitView runs 1.2 s later.
    SaveStore::getInstance()->save();
    scheduleOnce([this](float dt) { ExitView(dt); }, 1.2f, "ExitView");
}

void PauseView::EndView(float) {
    navigation::goToTitle();
}

void PauseView::ExitView(float) {
    Director::getInstance()->end();
}
