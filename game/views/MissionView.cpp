// SPDX-License-Identifier: MIT
#include "game/views/MissionView.h"

#include <cstdio>

#include "engine/actions/Animate.h"
#include "engine/actions/EaseActions.h"
#include "engine/scene/Label.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Banner.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

namespace {
// For the mission text in the band; the headlines above use fonts of their own.
constexpr const char* kMinchoFont = view::kBannerTextFont;

// A delay followed by one action; the entrance is a table of these.
Action* after(float delay, FiniteTimeAction* action) {
    return Sequence::create(DelayTime::create(delay), action);
}
}  // namespace

MissionView* MissionView::create() {
    return createNode<MissionView>();
}

// Both blanks of the sentence get the same number, the step's limit: a limit of 128 passes "128"
// twice.
std::string MissionView::missionText(int step) {
    // A step outside the table, such as -1 or kStepCount, is shown as step 0 instead of reading
    // past the table's end.
    if (step < 0 || step >= catalog::kStepCount)
        step = 0;
    int n = catalog::kSteps[step].limit;
    const std::string odds = std::to_string(n);
    return text::tr("mission.text", {odds, odds});
}

// Builds every part invisible and starts nothing. Until createView() runs, the banner stays closed
// and the OK button takes no touches.
bool MissionView::init() {
    if (!Layer::init())
        return false;
    store_ = SaveStore::getInstance();

    screenLayer_ = view::makeScreenLayer(Color4B(0, 0, 0, 255));
    // The layer is opaque black by colour but hidden by opacity. The plain entrance raises it to
    // 204; the animated one leaves it at 0.
    screenLayer_->setOpacity(0);
    addChild(screenLayer_);

    panelLayer_ = view::makeColumn();
    addChild(panelLayer_);

    view::swallowAllTouches(this);

    Label* headline1 =
        Label::createWithTTF(text::tr("mission.headline"), view::kBannerHeadlineFont, 18);
    headline1->setColor(Color3B::white());
    headline1->setOpacity(0);
    headline1->setPosition(288, 576);
    panelLayer_->addChild(headline1, 2, "Label1_MV");

    Label* headline2 = Label::createWithTTF(text::tr("mission.heading"), "Hoefler Text.ttf", 36);
    headline2->setColor(Color3B::white());
    headline2->setOpacity(0);
    headline2->setPosition(288, 544);
    panelLayer_->addChild(headline2, 2, "Label2_MV");

    panelLayer_->addChild(view::makeHeadlinePlate(), 1, "Plate_MV");

    banner_ = view::makeBannerBand();
    banner_->setPosition(288, 512);
    // No width yet; createView() opens the band sideways.
    banner_->setScaleX(0);
    panelLayer_->addChild(banner_, 2, "BG_MV");

    // The step is read once, here, so the record must already hold the new step when the view is
    // created. A later change alters neither the shown nor the spoken text.
    int step = store_->getInt(savekey::kStepUpRecord, savekey::kCurrentMode);
    Label* mission = Label::createWithTTF(missionText(step), kMinchoFont, 28);
    voice::say(text::tr("voice.mission", {missionText(step)}));
    mission->setColor(Color3B::black());
    mission->setOpacity(0);
    mission->setPosition(384, 82);
    banner_->addChild(mission, 2, "LABEL_MISSION_MV");

    okButton_ = view::makeHalfButton("OK_Btn.png");
    // An empty button stands in for a missing picture, so that the entrance and the close handler
    // can use okButton_ without a check.
    if (!okButton_)
        okButton_ = Button::create();
    okButton_->setOpacity(0);
    okButton_->setTouchEnabled(false);
    okButton_->setPosition(Vec2(288, 433));
    okButton_->addTouchEventListener(
        [this](Ref* sender, Button::TouchEventType type) { Event_Btn_Close(sender, type); });
    panelLayer_->addChild(okButton_, 4, "BTN_CLOSE_MV");
    return true;
}

// Starts all entrance actions at once, each with its own delay counted from this call. Call it
// once, after init() has succeeded.
void MissionView::createView(Entrance entrance) {
    // The animated form comes over the owner's black sheet, so it starts sooner and leaves
    // the screen layer transparent.
    const float open = entrance == Entrance::Plain ? 0.8f : 0.5f;
    // Settle is open plus the 0.2 seconds that the opening takes: 0.8 and 1.0 for the plain form,
    // 0.5 and 0.7 for the animated one. Moving one means moving the other.
    const float settle = entrance == Entrance::Plain ? 1.0f : 0.7f;

    if (entrance == Entrance::Plain)
        screenLayer_->runAction(after(open, FadeTo::create(0.3f, 204)));

    Node* mission = banner_->getChildByName("LABEL_MISSION_MV");
    Node* headline1 = panelLayer_->getChildByName("Label1_MV");
    Node* headline2 = panelLayer_->getChildByName("Label2_MV");

    // The text is a child of the band and fades in over the same 0.2 seconds in which the band
    // widens.
    mission->runAction(after(open, FadeTo::create(0.2f, 255)));
    banner_->runAction(after(open, EaseSineIn::create(ScaleTo::create(0.2f, 1.0f))));
    // Each headline fades in while it springs into place, then settles at 178 with the rest.
    const Vec2 headlineTargets[2] = {Vec2(288, 632), Vec2(288, 600)};
    Node* headlines[2] = {headline1, headline2};
    if (Node* plate = panelLayer_->getChildByName("Plate_MV"))
        plate->runAction(after(open, FadeTo::create(0.2f, 255)));  // opaque: nothing shows through
    for (int i = 0; i < 2; ++i) {
        // Both fades sit in one sequence, because two running at once would fight over the
        // opacity. The wait between them makes the second start at settle; with the present times
        // it comes to about 0 (1.0 - 0.8 - 0.2).
        headlines[i]->runAction(Sequence::create(DelayTime::create(open), FadeTo::create(0.2f, 255),
                                                 DelayTime::create(settle - open - 0.2f),
                                                 FadeTo::create(0.3f, 178)));
        // The move touches another property, so it can run beside the fades. Each headline rises
        // 56 units, from 576 to 632 and from 544 to 600.
        headlines[i]->runAction(
            after(open, EaseElasticOut::create(MoveTo::create(0.2f, headlineTargets[i]), 0.5f)));
    }

    okButton_->runAction(after(settle, FadeTo::create(0.3f, 255)));
    Button* ok = okButton_;
    // The button wakes at settle + 0.3, after 1.3 seconds in the plain form and 1.0 in the
    // animated one, when every entrance fade is over. The exit fades therefore never meet an
    // entrance fade. The step hangs on the banner's actions: stopping those would leave the button
    // dead.
    banner_->runAction(Sequence::create(DelayTime::create(settle), FadeTo::create(0.3f, 178),
                                        CallFunc::create([ok] { ok->setTouchEnabled(true); })));

    if (entrance == Entrance::Animated) {
        Sprite* burst = Sprite::create();
        burst->setContentSize(Size(768, 1024));
        Size visible = Director::getInstance()->getVisibleSize();
        burst->setPosition(visible.width / 2, visible.height / 2);
        // Added to the view itself, above the screen and panel layers, so the burst plays over the
        // banner's place.
        addChild(burst, 1);
        auto* animation = Animation::create();
        for (int i = 0; i < 7; ++i) {
            char name[32];
            // Frames are numbered from 000 to 006, and the longest name fits the buffer easily.
            std::snprintf(name, sizeof name, "MovrikAnime%03d.png", i);
            animation->addSpriteFrameWithFile(name);
        }
        // Seven frames of 0.043 seconds last about 0.3 in all, so the burst is over before the
        // banner opens at 0.5.
        animation->setDelayPerUnit(0.043f);
        animation->setLoops(1);
        // The sprite began without a picture; going back to that clears the last frame, as the
        // sprite itself stays until the view goes.
        animation->setRestoreOriginalFrame(true);
        burst->runAction(Animate::create(animation));
    }
}

void MissionView::Event_Btn_Close(Ref*, Button::TouchEventType type) {
    if (type != Button::TouchEventType::Began)
        return;
    // Comes before the callback, so that a second touch during the exit reports nothing.
    okButton_->setTouchEnabled(false);
    if (onClosed_)
        onClosed_();
    // The casts give the list a single element type. The screen layer is included for both forms;
    // after the animated entrance it is already at 0 and its fade changes nothing.
    for (Node* node : {static_cast<Node*>(banner_), panelLayer_->getChildByName("Label1_MV"),
                       panelLayer_->getChildByName("Label2_MV"),
                       banner_->getChildByName("LABEL_MISSION_MV"), static_cast<Node*>(okButton_),
                       static_cast<Node*>(screenLayer_), panelLayer_->getChildByName("Plate_MV")}) {
        if (node)
            node->runAction(FadeTo::create(0.1f, 0));
    }
    // The view shrinks about the middle of the screen, where the banner is, not its corner:
    // the same place, held by its centre from now on.
    const Size size = getContentSize();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(getPosition() + Vec2(size.width / 2, size.height / 2));
    runAction(ScaleTo::create(0.1f, 0.5f));
    // The removal waits the same 0.1 seconds as the fades and the shrinking, so these lengths have
    // to change together.
    runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
}
