// SPDX-License-Identifier: MIT
#include "game/play/GameScene.h"

#include <algorithm>
#include <string>

#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Seams.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/audio/AudioManager.h"
#include "game/platform/EventListenerGesture.h"
#include "game/platform/Vibration.h"
#include "game/play/FreezeView.h"
#include "game/play/PlayRules.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Navigation.h"
#include "game/screen/Overlay.h"
#include "game/screen/Surround.h"
#include "game/screen/ViewCommon.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"
#include "game/views/GameMenu.h"
#include "game/views/GameOverView.h"
#include "game/views/MissionView.h"
#include "game/views/PauseView.h"
#include "game/views/ResultView.h"
#include "game/views/UnlockAnnouncement.h"

using namespace savekey;

namespace {

// Short for the settings record, which holds the lever, turbo, vibration and back-key values used
// below.
constexpr int S = kSettingsRecord;

// The scene's layers, bottom to top.
namespace z {
constexpr int kDim = 9;            // under the menu and the mission
constexpr int kMenu = 10;          // the swipe menu
constexpr int kResult = 20;        // the result view and the game over
constexpr int kPresentation = 30;  // the freeze presentation and the mission
constexpr int kPromptDim = 35;     // the announcement chain: its prompt's dimmer,
constexpr int kAnnouncement = 40;  // its announcements
constexpr int kPrompt = 50;        // and its review prompt
constexpr int kCover = 999;        // the fade to black, and the leave dialog's dimmer
constexpr int kLeaveDialog = 9999;
}  // namespace z
// The two ends of the lever's stroke, 128.5 units apart, in the coordinates of machinePanel.
const mk::Vec2 kLeverUp{288, 360.5f};
const mk::Vec2 kLeverDown{288, 232};
// Opacity of an unlit label: 51 of 255 is 20 percent.
constexpr std::uint8_t kDimmed = 51;

// Games one press plays; 0 for the settings that play while the lever is held.
constexpr int gamesPerPress(LeverSetting setting) {
    switch (setting) {
        case LeverSetting::OneGame:
            return 1;
        case LeverSetting::FiveGames:
            return 5;
        case LeverSetting::TenGames:
            return 10;
        case LeverSetting::HundredGames:
            return 100;
        default:
            return 0;
    }
}

AudioManager& audio() {
    return *AudioManager::getInstance();
}

// Shows a picture at half its own size, placed by its anchor in the parent's coordinates.
mk::Sprite* halfSprite(const std::string& file, mk::Vec2 anchor, mk::Vec2 position) {
    mk::Sprite* sprite = mk::Sprite::create(file);
    if (!sprite)
        sprite = mk::Sprite::create();  // a missing picture leaves an empty sprite
    sprite->setScale(0.5f);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    return sprite;
}

}  // namespace

mk::Scene* GameScene::createScene() {
    mk::Scene* scene = mk::Scene::create();
    if (GameScene* layer = create())
        scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create() {
    return mk::createNode<GameScene>();
}

// The chain's layers, 35 to 50, lie above the freeze and the mission (30) and below the fade cover
// (999). Since the chain holds the back key while it runs, onEnded has to see to opening it again.
GameScene::GameScene()
    : chain(this, {.announcementZ = z::kAnnouncement,
                   .dimZ = z::kPromptDim,
                   .promptZ = z::kPrompt,
                   .holdsBackKey = true,
                   .promptBlocked = nullptr,
                   .onEnded = [this] { restoreBackKeyAfterChain(); }}) {}

bool GameScene::init() {
    if (!mk::Layer::init())
        return false;
    visibleSize = mk::Director::getInstance()->getVisibleSize();

    store = SaveStore::getInstance();
    auto* keys = mk::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](mk::KeyCode key, mk::Event*) { onKeyReleased(key); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    view::setBackKey(true);
    draw.recordIndex = playrules::startPlay(*store);
    buildTable(draw.recordIndex);

    // A STEP-UP play opens on its mission.
    if (draw.recordIndex == catalog::kStepUpMode) {
        view::setBackKey(false);
        missionView = MissionView::create();
        if (missionView) {
            addChild(missionView, z::kPresentation);
            missionView->createView(MissionView::Entrance::Plain);
            missionView->setOnClosed([this] {
                scheduleOnce([](float) { view::setBackKey(true); }, 0.1f, "BackKeyAfterMission");
                missionView = nullptr;
            });
        }
    }

    buildScreen();
    startMusic();
    using namespace mk;
    leverDownAction = EaseElasticOut::create(MoveTo::create(0.2f, kLeverDown), 0.4f);
    leverUpAction = EaseElasticOut::create(MoveTo::create(0.3f, kLeverUp), 0.6f);
    return true;
}

void GameScene::buildScreen() {
    autoTurboLeft = store->getInt(S, kAutoTurboStock);
    const bool turboOn = store->getInt(S, kAutoTurbo) == 1;
    const std::uint8_t turboOpacity = turboOn ? 255 : kDimmed;

    machinePanel = view::makeColumn();
    addChild(machinePanel);
    // The cabinet around the machine's 768 x 1024 design: its sides in landscape, its hood and
    // base on a tall phone.
    const float designLeft = (view::kColumnWidth - view::kDesignWidth) / 2;
    if (view::Surround* surround = view::Surround::create(
            "Game_Surround", mk::Rect(designLeft, 0, view::kDesignWidth, view::kDesignHeight),
            true))
        machinePanel->addChild(surround, 0);
    machinePanel->addChild(halfSprite("Image_Bnr_Area.png", {0.5f, 1}, {288, 1024}), 4);
    swipeTrigger = halfSprite("Image_Swipe_Trigger.png", {0.5f, 1}, {288, 932});
    machinePanel->addChild(swipeTrigger, 2);
    mk::Sprite* display = mk::Sprite::create("Image_Bg_Degital.png");
    if (!display)
        display = mk::Sprite::create();
    display->setAnchorPoint({0.5f, 1});
    display->setPosition(288, 1024);
    machinePanel->addChild(display, 1);

    const mk::Color3B green{0, 255, 51};
    const mk::Color3B red{255, 0, 88};
    const mk::Vec2 right{1, 0.5f};
    const mk::Vec2 centre{0.5f, 0.5f};
    turboLabel = view::makeLabel(text::tr("play.turbo"), "Virgo-Regular.ttf", 28.4f, green,
                                 {214, 846}, turboOpacity);
    machinePanel->addChild(turboLabel, 2);
    blankMeterLabel = view::makeLabel(std::to_string(blankMeterValue), "DigitalCNT-Regular.ttf", 22,
                                      green, {411, 840}, 25, right);
    machinePanel->addChild(blankMeterLabel, 2);
    turboLeftLabel = view::makeLabel(std::to_string(autoTurboLeft), "DigitalCNT-Regular.ttf", 22,
                                     green, {411, 840}, turboOpacity, right);
    machinePanel->addChild(turboLeftLabel, 3);
    blankCounterLabel = view::makeLabel(std::to_string(blankCounterValue), "DigitalCNT-Regular.ttf",
                                        92, red, {412, 780}, kDimmed, right);
    machinePanel->addChild(blankCounterLabel, 2);
    sixDigitWidth = blankCounterLabel->getContentSize().width;
    gameCountLabel = view::makeLabel("", "DigitalCNT-Regular.ttf", 92, red, {412, 780}, 255, right);
    machinePanel->addChild(gameCountLabel, 3);
    showGameCount(store->getInt64(draw.recordIndex, kGameCount));
    modeLabel = view::makeLabel(currentPlayLabel(), "Bodoni72-Book.ttf", 25.5f, {255, 119, 0},
                                {288, 678}, 229);
    machinePanel->addChild(modeLabel, 2);

    lever = halfSprite("Image_Lever.png", centre, kLeverUp);
    lever->setName("Lever");
    machinePanel->addChild(lever, 2);

    leverArea = mk::Button::create("Lever_Area.png");
    if (!leverArea)
        leverArea = mk::Button::create();
    leverArea->setPressedActionEnabled(false);
    leverArea->setOpacity(0);
    leverArea->setAnchorPoint({0.5f, 0});
    leverArea->setPosition(288, 104);
    leverArea->setName("LeverArea");
    leverArea->addTouchEventListener(
        [this](mk::Ref* sender, mk::Button::TouchEventType type) { Event_Lever(sender, type); });
    machinePanel->addChild(leverArea, 3);

    machinePanel->addChild(halfSprite("Image_Bg_Lever.png", {0.5f, 0}, {288, 0}), 1);

    // The swipe trigger's gesture: only a downward swipe would act (the swipe menu).
    auto* gesture = EventListenerGesture::create();
    gesture->setLongTapThreshouldSeconds(0.5f);
    gesture->setSwipeThreshouldDistance(40.0f);
    gesture->setTargetSprite(swipeTrigger);
    gesture->onTap = [](mk::Vec2) {};
    gesture->onLongTapBegan = [](mk::Vec2) {};
    gesture->onLongTapEnded = [](mk::Vec2) {};
    gesture->onSwipe = [this](SwipeDirection direction) {
        if (swipeEnabled && direction == SwipeDirection::Down)
            openGameMenu();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(gesture, swipeTrigger);
}

void GameScene::onEnter() {
    mk::Layer::onEnter();
    voice::say(text::tr("voice.play", {currentPlayLabel()}));
    // Space held is a finger on the lever, so the game plays from the keyboard.
    if (leverArea)
        mk::Director::getInstance()->bindKeyToTouch(mk::KeyCode::Space, leverArea);
}

void GameScene::onExit() {
    mk::Director::getInstance()->unbindKeysOf(leverArea);
    mk::Layer::onExit();
    keepAwakeWhileLeverRuns();
}

std::string GameScene::currentPlayLabel() const {
    // The same key is read from two records with different types: a string in the Free record,
    // which tells whether STEP-UP was entered from Free, and the step number in the STEP-UP
    // record.
    const bool fromFree = store->getString(kFreeRecord, kCurrentMode) == kFreeModeStepUp;
    return std::string(
        catalog::playLabel(draw.recordIndex, store->getInt(kStepUpRecord, kCurrentMode), fromFree));
}

void GameScene::startMusic() {
    // STEP-UP plays the music of its current step; the other modes stop whatever was still
    // playing.
    if (draw.recordIndex == catalog::kStepUpMode)
        audio().playBgm(
            std::string(catalog::step(store->getInt(kStepUpRecord, kCurrentMode)).music), 0, true);
    else
        audio().stopBgm(0, true);
}

// --- the lever ------------------------------------------------------------------------------

void GameScene::Event_Lever(mk::Ref*, mk::Button::TouchEventType type) {
    using T = mk::Button::TouchEventType;
    if (type == T::Began) {
        leverPullCount = 0;
        leverHeld = true;
        lowerLever();
        if (freezeRunning)
            return;  // the lever moves but plays nothing
        if (store->getInt(S, kAutoTurbo) == 1 && store->getInt(S, kAutoTurboStock) <= 0) {
            // Out of turbo: the switch goes off and the lever setting serves this press.
            store->setInt(S, kAutoTurbo, 0);
            scheduleOnce([this](float dt) { showTurboState(dt); }, 0, "showTurboState");
        } else if (store->getInt(S, kAutoTurbo) == 1) {
            schedule([this](float dt) { turboTick(dt); }, 0.01f, kTurboTimer);
            keepAwakeWhileLeverRuns();
            return;
        }
        const float pace = store->leverSetting() == LeverSetting::Endless ? 0.03f : 0.01f;
        schedule([this](float dt) { leverTick(dt); }, pace, kLeverTimer);
        keepAwakeWhileLeverRuns();
    } else if (type == T::Ended || type == T::Canceled) {
        // A mouse click, a touchpad tap or a key tap can begin and end within one frame, before
        // the run's first tick: the press still plays its game.
        if (type == T::Ended && leverHeld && leverPullCount == 0) {
            if (isScheduled(kLeverTimer))
                leverTick(0);
            else if (isScheduled(kTurboTimer))
                turboTick(0);
        }
        leverHeld = false;
        stopLeverTimers();
        raiseLever();
    }
}

void GameScene::stopLeverTimers() {
    unschedule(kLeverTimer);
    unschedule(kTurboTimer);
    keepAwakeWhileLeverRuns();
}

// A run plays on with no finger moving, so the phone must not dim and sleep in the middle.
void GameScene::keepAwakeWhileLeverRuns() {
    const bool running = isRunning() && (isScheduled(kLeverTimer) || isScheduled(kTurboTimer));
    // Only the scene that asked lets go: a scene leaving must not release the next one's run.
    if (running == keepingScreenOn)
        return;
    keepingScreenOn = running;
    mk::Application::keepScreenOn(running);
}

// Keeps at most one dimmer in dimSprite: an earlier one is taken away at once, without a fade,
// before the new one is added.
void GameScene::showDim(int z, std::uint8_t opacity, float seconds) {
    if (dimSprite)
        dimSprite->removeFromParent();
    dimSprite = view::addDimSprite(this, z, opacity, seconds);
}

// The pointer is dropped while the sprite is still fading, so a showDim during the fade adds a new
// dimmer and leaves the old one to finish.
void GameScene::hideDim(float seconds) {
    view::fadeOutAndRemove(dimSprite, seconds);
    dimSprite = nullptr;
}

// Behind the leave dialog the lever run holds still: its timer ticks on without a game, so
// Cancel with the lever still held picks the run up where it stood.
void GameScene::leverTick(float) {
    if (!leverHeld || pauseView)
        return;
    playOneGame();
    ++leverPullCount;
    const int perPress = gamesPerPress(store->leverSetting());
    if (perPress > 0 && leverPullCount >= perPress) {
        leverHeld = false;
        unschedule(kLeverTimer);
        keepAwakeWhileLeverRuns();
    }
}

void GameScene::turboTick(float) {
    if (!leverHeld || pauseView)
        return;
    playOneGame();
    ++leverPullCount;
    // A hit on this game still spends it.
    const int left = store->getInt(S, kAutoTurboStock) - 1;
    store->setInt(S, kAutoTurboStock, left);
    autoTurboLeft = left;
    turboLeftLabel->setString(std::to_string(left));
    if (left <= 0) {
        leverHeld = false;
        unschedule(kTurboTimer);
        keepAwakeWhileLeverRuns();
        turboLabel->setOpacity(kDimmed);
        turboLeftLabel->setOpacity(kDimmed);
        store->setInt(S, kAutoTurbo, 0);
    }
}

void GameScene::lowerLever() {
    swipeEnabled = false;
    lever->stopAction(leverUpAction);
    lever->setPosition(kLeverUp);
    lever->runAction(leverDownAction);
}

void GameScene::raiseLever() {
    lever->stopAction(leverDownAction);
    lever->setPosition(kLeverDown);
    lever->runAction(leverUpAction);
    if (!freezeRunning)
        swipeEnabled = true;
}

void GameScene::openGameMenu() {
    if (gameMenu)
        return;
    audio().playSe("Swipe_OPEN", false);
    showDim(z::kDim, 102, 0.4f);
    swipeTrigger->setOpacity(0);
    gameMenu = GameMenu::create();
    if (!gameMenu) {
        swipeTrigger->setOpacity(255);
        hideDim(0.4f);
        return;
    }
    addChild(gameMenu, z::kMenu);
    gameMenu->setOnClosed([this] {
        hideDim(0.4f);
        mk::Sprite* trigger = swipeTrigger;
        trigger->runAction(
            mk::Sequence::create(mk::DelayTime::create(0.4f),
                                 mk::CallFunc::create([trigger] { trigger->setOpacity(255); })));
        gameMenu = nullptr;
        // The menu may have switched the auto-turbo.
        scheduleOnce([this](float dt) { showTurboState(dt); }, 0.4f, "showTurboState");
    });
}

void GameScene::showTurboState(float) {
    const std::uint8_t opacity = store->getInt(S, kAutoTurbo) == 0 ? kDimmed : 255;
    turboLabel->setOpacity(opacity);
    turboLeftLabel->setOpacity(opacity);
}

// --- the draw -------------------------------------------------------------------------------

// The window has six seven-segment digits. A count of a million games or more gets as many
// ghost digits as it has, and the read-out narrows to keep them all inside the window.
void GameScene::showGameCount(std::int64_t count) {
    const std::string text = std::to_string(count);
    gameCountLabel->setString(text);
    const std::size_t digits = std::max<std::size_t>(6, text.size());
    // Runs after a game, so the ghost text and the scale are redone only when the number of digits
    // changes. Counts below a million share the six-digit layout.
    if (digits == counterDigits)
        return;
    counterDigits = digits;
    blankCounterLabel->setString(digits == 6 ? std::to_string(blankCounterValue)
                                             : "1" + std::string(digits - 1, '8'));
    const float width = blankCounterLabel->getContentSize().width;
    // For 1234567 the ghost text is 1888888 and the scale is the six-digit width over that text's
    // width. Both labels take the same scale about the same right-hand anchor, so their digits
    // stay in line. A width of zero falls back to 1, which avoids the division.
    const float scale = digits == 6 || width <= 0 ? 1.0f : sixDigitWidth / width;
    blankCounterLabel->setScale(scale);
    gameCountLabel->setScale(scale);
}

void GameScene::buildTable(int modeId) {
    draw.buildTable(modeId, *store);
}

void GameScene::playOneGame() {
    const DrawOutcome out = draw.drawGame(*store);
    if (gameCountLabel)
        showGameCount(out.gameCount);
    if (out.kind == DrawOutcome::Kind::StepFailed) {
        leverHeld = false;
        stopLeverTimers();
        scheduleOnce([this](float dt) { GameOver(dt); }, 0, "GameOver");
    } else if (out.kind == DrawOutcome::Kind::Hit) {
        // The draw has already closed the back key in the save's copy; the scene closes its own.
        view::setBackKey(false);
        drawnOddsId = out.oddsId;
        freezeRunning = true;
        swipeEnabled = false;
        leverHeld = false;
        stopLeverTimers();
        scheduleOnce([this](float dt) { Freeze(dt); }, out.freezeDelay, "Freeze");
    }
}

// --- the freeze -----------------------------------------------------------------------------

void GameScene::Freeze(float) {
    const int r = draw.recordIndex;
    // The mission music makes way for the freeze.
    if (r == catalog::kStepUpMode) {
        audio().pauseBgm(0);
        scheduleOnce([](float) { audio().stopBgm(0, true); }, 1.0f, "StopMissionMusic");
    }
    // The freeze sound: always the big one on a mode's first freeze.
    std::string sound = "Movrik_SE_002";
    if (store->getInt64(r, kFreezeCount) != 0) {
        const int k = draw.seTable4[mk::seams().random32() & 3u];
        if (k < 3)
            sound = "Movrik_SE_00" + std::to_string(k);
        else
            sound = "SE_Puchu_00" + std::to_string(draw.seTable5[mk::seams().random32() % 5u]);
    }
    audio().playSe(sound, false);
    if (store->getInt(S, kVibration) == 1)
        Vibration::vibrate(400);
    const FreezeRecord freeze = playrules::recordFreeze(*store, r, drawnOddsId);
    // The records are on disk before the presentation opens.
    store->save();
    openFreezeView(freeze);
}

void GameScene::openFreezeView(const FreezeRecord& freeze) {
    freezeView = FreezeView::create(freeze);
    resultView = ResultView::create(freeze);
    if (freezeView) {
        addChild(freezeView, z::kPresentation);
        freezeView->setOnDone([this] {
            if (resultView)
                resultView->start();
            freezeView = nullptr;
        });
    }
    if (resultView) {
        addChild(resultView, z::kResult);
        resultView->setOnBack([this] {
            resultView = nullptr;
            continueAfterResult();
        });
    }
}

void GameScene::continueAfterResult() {
    freezeView = nullptr;
    freezeRunning = false;
    swipeEnabled = true;
    if (!playrules::playGoesOn(*store)) {
        fadeToTitle(1.1f, 1.1f);
        return;
    }
    draw.recordIndex = playrules::startPlay(*store);
    buildTable(draw.recordIndex);
    showGameCount(0);
    modeLabel->setString(currentPlayLabel());
    const std::string music(catalog::step(store->getInt(kStepUpRecord, kCurrentMode)).music);
    scheduleOnce([music](float) { audio().playBgm(music, 0, true); }, 0.5f, "MissionMusic");
    audio().playSe("Movrik_SE_001", false);

    showDim(z::kDim, 255, 0.05f);
    missionView = MissionView::create();
    if (!missionView)
        return;
    addChild(missionView, z::kPresentation);
    missionView->createView(MissionView::Entrance::Animated);
    missionView->setOnClosed([this] {
        hideDim(0.5f);
        scheduleOnce([](float) { view::setBackKey(true); }, 0.5f, "BackKeyAfterMission");
        missionView = nullptr;
    });
}

// endAfter should not be shorter than fadeSeconds, or the scene would change before the screen is
// black.
void GameScene::fadeToTitle(float fadeSeconds, float endAfter) {
    mk::LayerColor* cover = view::makeBlackCover(0);
    addChild(cover, z::kCover);
    cover->runAction(mk::FadeTo::create(fadeSeconds, 255));
    scheduleOnce([this](float dt) { EndView(dt); }, endAfter, "EndView");
}

// --- game over ------------------------------------------------------------------------------

void GameScene::GameOver(float) {
    view::setBackKey(false);
    leverHeld = false;
    stopLeverTimers();
    playrules::failStep(*store);
    store->save();
    gameOverView = GameOverView::create();
    if (!gameOverView)
        return;
    addChild(gameOverView, z::kResult);
    gameOverView->setOnBack([this] {
        gameOverView = nullptr;
        // The play shrinks into the middle of the screen as it goes dark.
        setAnchorPoint({0.5f, 0.5f});
        setPosition(view::visibleSize().width / 2, view::visibleSize().height / 2);
        runAction(mk::ScaleTo::create(0.3f, 0.2f));
        machinePanel->setOpacity(255);
        mk::LayerColor* cover = view::makeBlackCover(0);
        if (mk::Node* parent = getParent())
            parent->addChild(cover, z::kCover);
        else
            addChild(cover, z::kCover);
        cover->runAction(mk::FadeTo::create(0.3f, 255));
        scheduleOnce([](float) { audio().pauseBgm(0); }, 1.0f, "PauseMusic");
        scheduleOnce([this](float dt) { EndView(dt); }, 1.1f, "EndView");
    });
}

void GameScene::EndView(float) {
    navigation::goToTitle();
}

// --- device keys ----------------------------------------------------------------------------

void GameScene::onKeyReleased(mk::KeyCode key) {
    using mk::KeyCode;
    // The menu key (a pad's Start, or M) stands for the swipes on the menu's tab: down opens
    // it, up closes it. The down arrow opens it too, since on the bare machine no button takes
    // the arrows; inside the menu they move over its buttons.
    if (key == KeyCode::Menu || key == KeyCode::M || key == KeyCode::Down) {
        if (gameMenu) {
            if (key != KeyCode::Down && !gameMenu->configView() && !gameMenu->pauseView() &&
                !pauseView)
                gameMenu->Swipe_Close(0);
        } else if (swipeEnabled && !leverHeld && !pauseView && !missionView && !gameOverView &&
                   !freezeRunning && !AnnouncementChain::anyRunning()) {
            openGameMenu();
        }
        return;
    }
    if (key != KeyCode::Back || !view::backKeyEnabled())
        return;
    openPauseView();
}

void GameScene::openPauseView() {
    pauseView =
        PauseView::openOver(this, PauseView::Kind::LeavePlay, z::kLeaveDialog, z::kCover, [this] {
            pauseView = nullptr;
            // A run picked up on Cancel may hit within the delay; the freeze keeps the key closed.
            view::backKeyAfter(this, 0.2f, [this] { return backKeyHeldElsewhere(); });
        });
}

// What keeps the back key closed and opens it again itself when it goes.
bool GameScene::backKeyHeldElsewhere() const {
    return freezeRunning || freezeView || resultView || missionView || pauseView || gameOverView ||
           AnnouncementChain::anyRunning();
}

// --- unlock announcements -------------------------------------------------------------------

void GameScene::noReviewAfterPost() {
    chain.forbidReview();
}

void GameScene::announcePending() {
    // One announcement on screen at a time, also across the scene's own views: while the
    // result's or the game over's chain announces, the new items only join its queue.
    chain.start(AnnouncementChain::Entrance::Delayed);
}

// The chain closed the back key; it opens again unless something else that keeps it closed is
// still up (a freeze, a mission, the pause view, a game over), which reopens it itself.
void GameScene::restoreBackKeyAfterChain() {
    scheduleOnce(
        [this](float) {
            if (backKeyHeldElsewhere())
                return;
            view::setBackKey(true);
        },
        0.2f, "BackKeyAfterChain");
}
