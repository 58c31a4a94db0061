// SPDX-License-Identifier: MIT
#include "game/views/ResultView.h"

#include <cstdio>

#include "engine/actions/EaseActions.h"
#include "engine/actions/Paced.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/ScreenshotShare.h"
#include "game/screen/Surround.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

namespace {

// The position in the table is the odds id, so the order must not change. Ids 1 to 16 halve the
// odds each time, while 17 is 1/98304. The length 19 is repeated in oddsName's range check.
constexpr const char* kOddsNames[19] = {
    "FREE MODE", "1/2",     "1/4",     "1/8",     "1/16",         "1/32",   "1/64",
    "1/128",     "1/256",   "1/512",   "1/1024",  "1/2048",       "1/4096", "1/8192",
    "1/16384",   "1/32768", "1/65536", "1/98304", "STEP-UP MODE",
};

constexpr float kEdgeMargin = 12;   // points kept clear at the screen's side
constexpr float kRaySteps = 22.5f;  // steps a second of the rays' turning and breathing

// A button that grows in from nothing; its touch stays off until the owner switches it on.
mk::Button* growingButton(const std::string& picture, mk::Vec2 at) {
    using namespace mk;
    Button* button = Button::create(picture);
    // Falls back to a button without a picture, because the callers use the result without a null
    // check.
    if (!button)
        button = Button::create();
    button->setScale(0);
    button->setOpacity(0);
    button->setPressedActionEnabled(false);
    button->setTouchEnabled(false);
    button->setPosition(at);
    // Grows to half scale, the size at which the picture is shown, in the same 0.5 s that
    // Btn_Create waits before it switches touch on.
    button->runAction(Spawn::create(EaseElasticOut::create(ScaleTo::create(0.5f, 0.5f), 0.5f),
                                    FadeTo::create(0.5f, 255)));
    return button;
}

}  // namespace

const char* ResultView::oddsName(int index) {
    // An id outside the table gives an empty text rather than null, so the result can go straight
    // into a string.
    return index >= 0 && index < 19 ? kOddsNames[index] : "";
}

ResultView* ResultView::create(const FreezeRecord& freeze) {
    return mk::createNode<ResultView>(freeze);
}

ResultView::~ResultView() = default;

// The override without a record builds the page from a default FreezeRecord.
bool ResultView::init() {
    return init(FreezeRecord{});
}

bool ResultView::init(const FreezeRecord& freeze) {
    using namespace mk;
    if (!Layer::init())
        return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    windowSize = Director::getInstance()->getWinSize();

    if (Sprite* background = Sprite::create("Title_Image_Bg.png")) {
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        background->setFillsScreenHeight(true);
        // The surround is a child of the background, so its rectangle is given in the picture's
        // own size, and at -1 it lies beneath the picture.
        const Size art = background->getContentSize();
        if (view::Surround* surround = view::Surround::create(
                "Title_Image_Surround", Rect(0, 0, art.width, art.height), false))
            background->addChild(surround, -1);
        addChild(background, 0);
    }
    // A transparent column anchored at its bottom middle and centred in the window. Everything
    // placed in it uses column coordinates, with x 288 as the middle.
    container = LayerColor::create(Color4B(0, 0, 0, 0), view::kColumnWidth, view::kDesignHeight);
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint({0.5f, 0});
    container->setPosition(windowSize.width / 2, 0);
    addChild(container);
    view::swallowAllTouches(this);

    whiteCover =
        LayerColor::create(Color4B(255, 255, 255, 255), view::kDesignWidth, view::kDesignHeight);
    whiteCover->setIgnoreAnchorPointForPosition(false);
    whiteCover->setAnchorPoint({0.5f, 0.5f});
    whiteCover->setPosition(288, visibleSize.height / 2);
    whiteCover->setFillsScreenHeight(true);
    whiteCover->setFillsScreenWidth(true);
    // At 999 the cover lies above the labels, the rays and the buttons added later, and hides the
    // page until start() fades it.
    container->addChild(whiteCover, 999);

    const int odds = freeze.oddsId;
    // Said when the result shows, not now: it is built before the freeze is presented.
    spoken = text::tr(freeze.games == 1 ? "voice.result.one" : "voice.result",
                      {oddsName(odds), std::to_string(freeze.games)});
    const long long drawnGames = static_cast<long long>(freeze.games);
    const std::string games =
        text::tr(drawnGames == 1 ? "result.game" : "result.games", {std::to_string(drawnGames)});
    container->addChild(view::makeLabel(text::tr("result.clear"), "Hoefler Text.ttf", 74,
                                        mk::Color3B::black(), {288, 640}),
                        1);
    container->addChild(view::makeLabel(text::tr("result.congratulations"), "Hoefler Text.ttf", 43,
                                        mk::Color3B::black(), {288, 472}),
                        1);
    Label* oddsLabel =
        view::makeLabel(oddsName(odds), "Bodoni72-Book.ttf", 114, mk::Color3B::black(), {288, 553});
    oddsLabel->setName("OddsName");
    container->addChild(oddsLabel, 1);
    Label* gamesLabel =
        view::makeLabel(games, "Bodoni72-Book.ttf", 37, mk::Color3B::black(), {432, 411});
    // A count of seven digits or more would run off the screen from its place right of centre:
    // such a text shrinks about that place until it ends a margin short of the edge.
    const float room = 2 * (view::kColumnWidth - kEdgeMargin - 432);
    // In a 576-point column the room is 2 * (576 - 12 - 432) = 264 points. A text 330 points wide
    // is scaled to 0.8 and ends at 432 + 132 = 564, 12 short of the edge. A narrower text keeps
    // its size.
    if (gamesLabel->getContentSize().width > room)
        gamesLabel->setScale(room / gamesLabel->getContentSize().width);
    container->addChild(gamesLabel, 1);

    if (Sprite* radiation = Sprite::create("Radiation800.png")) {
        radiation->setName("Radiation");
        radiation->setScale(0.5f);
        radiation->setAnchorPoint({0.5f, 0.5f});
        radiation->setPosition(288, 572);
        container->addChild(radiation, 2);
        // The rays breathe; with fewer flashes they only turn.
        const SaveStore* store = SaveStore::getInstance();
        // Their tips move a pixel or so a frame: half the game's frame rate is smooth enough,
        // and every other frame needs no drawing.
        if (!store->getBool(savekey::kSettingsRecord, savekey::kReduceFlashes))
            radiation->runAction(
                Paced::create(RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 76),
                                                                     FadeTo::create(1.0f, 255))),
                              kRaySteps));
        // Runs alongside the breathing as a separate action. One turn takes 28.8 s, which is 12.5
        // degrees a second, or about 0.56 degrees at each of the 22.5 steps a second.
        radiation->runAction(
            Paced::create(RepeatForever::create(RotateBy::create(28.8f, 360)), kRaySteps));
    }
    return true;
}

void ResultView::start() {
    using namespace mk;
    voice::say(spoken);
    if (whiteCover) {
        // Over the whole screen for a second: stepped with the rays, it is drawn as often.
        whiteCover->runAction(Paced::create(
            Sequence::create(EaseIn::create(FadeTo::create(1.0f, 0), 1.0f), RemoveSelf::create()),
            kRaySteps));
        // RemoveSelf takes the cover out when the fade ends, so the pointer is dropped now and a
        // later call cannot reach a layer that is gone.
        whiteCover = nullptr;
    }
    // Counted from start(): the share button appears at 2.0 s, the back button at 2.5 s, and both
    // take touches from 3.0 s. The share button has to come first, since Btn_Create's timer
    // switches on both.
    scheduleOnce([this](float dt) { Btn_Twitter_Create(dt); }, 2.0f, "Btn_Twitter_Create");
    scheduleOnce([this](float dt) { Btn_Create(dt); }, 2.5f, "Btn_Create");
}

void ResultView::Btn_Twitter_Create(float) {
    // Its touch stays off until the ButtonsOn timer set in Btn_Create, by which time the back
    // button exists as well.
    shareButton = growingButton("Btn_Dock_Twitter.png", {288, 200});
    shareButton->setName("ShareButton");
    shareButton->addTouchEventListener([this](mk::Ref* sender, mk::Button::TouchEventType type) {
        Btn_Twitter_Callback(sender, type);
    });
    container->addChild(shareButton, 3);
}

void ResultView::Btn_Create(float) {
    // The announcements start together with the back button's entrance, not with the page.
    chain.start(AnnouncementChain::Entrance::Immediate);
    backButton = growingButton("Result_Btn_toTitle.png", {288, 300});
    backButton->setName("BackButton");
    backButton->addTouchEventListener([this](mk::Ref* sender, mk::Button::TouchEventType type) {
        Btn_Title_Callback(sender, type);
    });
    container->addChild(backButton, 3);
    // Waits out the back button's 0.5 s of growth, so that neither button reacts while it is still
    // growing in.
    scheduleOnce(
        [this](float) {
            if (shareButton)
                shareButton->setTouchEnabled(true);
            backButton->setTouchEnabled(true);
        },
        0.5f, "ButtonsOn");
}

void ResultView::Btn_Title_Callback(mk::Ref* sender, mk::Button::TouchEventType type) {
    using T = mk::Button::TouchEventType;
    // The cast is unchecked: the sender has to be a button.
    auto* button = static_cast<mk::Button*>(sender);
    // Leaving happens on the press, not on the release.
    if (type == T::Began) {
        if (leaving)
            return;
        // Never set back, so a second press cannot call onBack twice.
        leaving = true;
        button->setColor(view::kPressedTint);
        AudioManager::getInstance()->pauseBgm(0);
        if (onBack)
            onBack();
        // Has to stay last in this branch: removal can release the view, and no member may be used
        // after it. onBack therefore runs while the view is still in the scene.
        removeFromParent();
    } else if (type == T::Ended || type == T::Canceled) {
        button->setColor(view::kReleasedTint);
    }
}

void ResultView::Btn_Twitter_Callback(mk::Ref*, mk::Button::TouchEventType type) {
    using namespace mk;
    using T = Button::TouchEventType;
    // Both buttons are hidden and shown as a pair, so nothing happens until both exist.
    if (!shareButton || !backButton)
        return;
    switch (type) {
        case T::Began:
            // Out of the picture before the screenshot is taken.
            shareButton->setOpacity(0);
            backButton->setOpacity(0);
            break;
        case T::Canceled:
            // A cancelled press takes no picture, so the buttons return at once without a fade.
            shareButton->setOpacity(255);
            backButton->setOpacity(255);
            break;
        case T::Ended: {
            // Local copies let the delayed steps below hold the two buttons themselves instead of
            // reading the view's members later.
            Button* share = shareButton;
            Button* back = backButton;
            auto touch = [share, back](bool on) {
                share->setTouchEnabled(on);
                back->setTouchEnabled(on);
            };
            // The back button's sequence switches touch for both: off at its first step, then on
            // again after 1.5 s of waiting and 0.3 s of fading, 1.8 s in all. This keeps a second
            // share or a way back from starting while the buttons are hidden.
            back->runAction(Sequence::create(CallFunc::create([touch] { touch(false); }),
                                             DelayTime::create(1.5f), FadeTo::create(0.3f, 255),
                                             CallFunc::create([touch] { touch(true); })));
            // Only the fade is needed here, with the same timing, so that both buttons reappear
            // together.
            share->runAction(Sequence::create(DelayTime::create(1.5f), FadeTo::create(0.3f, 255)));
            AudioManager::getInstance()->playSe("Btn02_ON", false);
            // Called while both buttons are still at opacity 0 from the press; the 1.5 s wait
            // above keeps them out of the picture meanwhile.
            view::shareScreenshot();
            break;
        }
        case T::Moved:
            break;
    }
}
