// SPDX-License-Identifier: MIT
#include "game/views/GameOverView.h"

#include "engine/scene/Label.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

GameOverView* GameOverView::create() {
    return createNode<GameOverView>();
}

bool GameOverView::init() {
    if (!Layer::init())
        return false;
    voice::say(text::tr("voice.gameover"));
    store_ = SaveStore::getInstance();

    background_ = view::makeScreenLayer(Color4B(100, 0, 0, 204));
    background_->setOpacity(0);
    addChild(background_, 0, "LAYER_BG_GOV");

    view::swallowAllTouches(this);

    Label* label = Label::createWithTTF(text::tr("gameover.heading"),
                                        "FGGenrokuMinchoKagerou2-Regular.ttf", 92);
    label->setColor(Color3B::white());
    label->setOpacity(0);
    label->setPosition(384, 574);
    background_->addChild(label, 1, "LABEL_CLEAR_GOV");

    // The heading's art: a gilt plaque in a burst of embers, as CLEAR has its rays. It comes in
    // with the heading, which alone is too thin for the screen's dark red.
    if (Sprite* plate = Sprite::create("GameOver_Plate.png")) {
        plate->setScale(0.5f);
        plate->setOpacity(0);
        plate->setPosition(label->getPosition());
        background_->addChild(plate, 0, "GameOver_Plate");
        plate->runAction(Sequence::create(DelayTime::create(0.85f), FadeTo::create(0.2f, 255)));
    }

    Button* button = view::makeHalfButton("Result_Btn_toTitle.png");
    if (!button)
        button = Button::create();
    button->setOpacity(0);
    button->setTouchEnabled(false);
    button->setPosition(Vec2(384, 451));
    button->addTouchEventListener(
        [this](Ref* sender, Button::TouchEventType t) { Btn_Title_Callback(sender, t); });
    background_->addChild(button, 1, "BTN_TITLE_GOV");

    background_->runAction(FadeTo::create(1.0f, 204));
    label->runAction(Sequence::create(DelayTime::create(0.85f), FadeTo::create(0.2f, 255)));
    button->runAction(Sequence::create(DelayTime::create(0.85f), FadeTo::create(0.2f, 255),
                                       CallFunc::create([this] { entranceEnd(); })));
    return true;
}

void GameOverView::entranceEnd() {
    // The announcement of a STEP-UP mode opened here is queued by the chain's check.
    unlock::grantStepUpAfterChallenges(*store_);
    chain_.start(AnnouncementChain::Entrance::Immediate);
    if (auto* button = background_->getChildByName<Button>("BTN_TITLE_GOV"))
        button->setTouchEnabled(true);
}

void GameOverView::Btn_Title_Callback(Ref*, Button::TouchEventType type) {
    // Acts the moment the finger goes down, without sound or tint.
    if (type != Button::TouchEventType::Began)
        return;
    if (auto* button = background_->getChildByName<Button>("BTN_TITLE_GOV"))
        button->setTouchEnabled(false);
    if (onBack_)
        onBack_();
    removeFromParent();
}
