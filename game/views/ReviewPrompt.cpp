// SPDX-License-Identifier: MIT
#include "game/views/ReviewPrompt.h"

#include "engine/actions/EaseActions.h"
#include "engine/core/Application.h"
#include "game/platform/Links.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

// Puts up a yes/no dialog over a layer that swallows touches, then takes itself down after one
// answer. init builds the dialog and both buttons and starts the pop-in; createText must follow
// it, since it adds the words to the finished dialog and picks which yes handler runs. The three
// handlers differ only in the two flags they hand to close, where the store page, the grant, the
// owner's callback and the exit follow in that order. closing_ lets the first answer through and
// drops later ones.
ReviewPrompt* ReviewPrompt::create() {
    return createNode<ReviewPrompt>();
}

bool ReviewPrompt::init() {
    if (!Layer::init())
        return false;
    voice::say(text::tr("voice.review"));
    windowSize_ = Director::getInstance()->getWinSize();
    panelLayer_ = view::makeColumn();
    addChild(panelLayer_);
    view::swallowAllTouches(this);

    dialog_ = Sprite::create("Review_Bg.png");
    // An empty sprite stands in for a missing picture, because the buttons and the words need
    // dialog_ as their parent.
    if (!dialog_)
        dialog_ = Sprite::create();
    dialog_->setPosition(288, 512);
    // Lets the fade in close reach the buttons and words, which are children of the dialog.
    dialog_->setCascadeOpacityEnabled(true);
    dialog_->setScale(0);
    panelLayer_->addChild(dialog_, 1);

    yesButton_ = Button::create("Review_Btn_YES.png");
    noButton_ = Button::create("Review_Btn_NO.png");
    if (!yesButton_)
        yesButton_ = Button::create();
    if (!noButton_)
        noButton_ = Button::create();
    // The dialog is drawn at its size; the pictures on it, like every button, at half scale.
    yesButton_->setScale(0.5f);
    noButton_->setScale(0.5f);
    yesButton_->setPressedActionEnabled(false);
    noButton_->setPressedActionEnabled(false);
    yesButton_->setPosition(Vec2(173, 89));
    noButton_->setPosition(Vec2(419, 89));
    yesButton_->setName("Btn_Review_Yes");
    noButton_->setName("Btn_Review_No");
    noButton_->addTouchEventListener(
        [this](Ref* sender, Button::TouchEventType t) { Btn_Review_No(sender, t); });
    // Yes only tints until createText gives it its handler.
    yesButton_->addTouchEventListener(view::tintForTouch);
    dialog_->addChild(yesButton_, 2);
    dialog_->addChild(noButton_, 2);

    dialog_->runAction(EaseElasticOut::create(ScaleTo::create(0.5f, 1.0f), 0.5f));
    return true;
}

// Needs dialog_ and yesButton_ from init. A missing words picture only leaves the text out; the
// yes handler is still set.
void ReviewPrompt::createText(Kind kind) {
    Sprite* words = Sprite::create(kind == Kind::Plain ? "Review_Words_Normal.png"
                                                       : "Review_Words_Special.png");
    if (words) {
        words->setScale(0.5f);
        words->setPosition(296, 275);
        dialog_->addChild(words, 2, "Review_Words");
    }
    if (kind == Kind::Plain)
        yesButton_->addTouchEventListener(
            [this](Ref* sender, Button::TouchEventType t) { Btn_Review_Yes(sender, t); });
    else
        yesButton_->addTouchEventListener(
            [this](Ref* sender, Button::TouchEventType t) { Btn_Review_Yes_Kaihou(sender, t); });
}

void ReviewPrompt::Btn_Review_No(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type == Button::TouchEventType::Ended)
        close(false, false);
}

void ReviewPrompt::Btn_Review_Yes(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type == Button::TouchEventType::Ended)
        close(true, false);
}

void ReviewPrompt::Btn_Review_Yes_Kaihou(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type == Button::TouchEventType::Ended)
        close(true, true);
}

void ReviewPrompt::close(bool openStore, bool grant) {
    // Both buttons go dead with the first release, so the owner hears exactly one code even
    // when two fingers let go in the same frame.
    if (closing_)
        return;
    closing_ = true;
    yesButton_->setTouchEnabled(false);
    noButton_->setTouchEnabled(false);
    // The store page and the grant come before onClosed_, so the owner's callback runs with the
    // unlock already made.
    if (openStore) {
        if (auto* app = Application::getInstance())
            app->openURL(Links::kReviewPage);
    }
    if (grant) {
        unlock::grant(*SaveStore::getInstance(), savekey::kItemLever10);
    }
    if (onClosed_)
        onClosed_();
    dialog_->runAction(EaseBackIn::create(ScaleTo::create(0.3f, 0)));
    dialog_->runAction(FadeTo::create(0.3f, 0));
    // The wait equals the 0.3 s of the shrink and the fade, so the layer goes away just as the
    // dialog vanishes.
    runAction(Sequence::create(DelayTime::create(0.3f), RemoveSelf::create()));
}
