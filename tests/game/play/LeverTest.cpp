// SPDX-License-Identifier: MIT
#include "PlayFixture.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/savedata/ModeCatalog.h"

namespace {

class LeverTest : public PlayTest {
protected:
    // The first finger still holds the lever.
    void cancelWithSecondFinger() {
        mk::Node* cancel = harness->find("Btn_Pause_Cancel");
        ASSERT_NE(cancel, nullptr);
        harness->tap(mk::Harness::centreOf(cancel), 1);
    }
};

TEST_F(LeverTest, EachLeverSettingPlaysItsGamesAtItsPace) {
    using L = LeverSetting;
    struct Case {
        LeverSetting setting;
        double holdSeconds;
        std::int64_t expectedGames;
    };
    // One second is 45 frames exactly; the counted settings stop by themselves, the held ones
    // run on.
    const Case cases[] = {{L::OneGame, 2.0, 1},   {L::FiveGames, 2.0, 5},
                          {L::TenGames, 2.0, 10}, {L::HundredGames, 2.0, 100},
                          {L::Endless, 1.0, 33},  {L::TurboEndless, 1.0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        store->setLeverSetting(c.setting);
        GameScene* game = startGame(1);
        fixTable(game, 0);
        const std::int64_t before = games(1);
        hold(c.holdSeconds);
        EXPECT_EQ(games(1) - before, c.expectedGames);
        release();
        harness->advance(0.5);
        EXPECT_EQ(games(1) - before, c.expectedGames) << "a game after the release";
        EXPECT_EQ(game->getGameCountLabel()->getString(), std::to_string(games(1)));
    }
}

TEST_F(LeverTest, ReleasingStopsTheRunAtOnce) {
    store->setLeverSetting(LeverSetting::HundredGames);
    GameScene* game = startGame(1);
    fixTable(game, 0);
    hold(10 * mk::Harness::kFrameSeconds);
    const std::int64_t atRelease = games(1);
    EXPECT_GT(atRelease, 0);
    EXPECT_LT(atRelease, 100);
    release();
    harness->advance(1.0);
    EXPECT_EQ(games(1), atRelease);
    EXPECT_FALSE(game->isLeverHeld());
}

// A mouse click or touchpad tap can send its press and release within one frame, before the
// run's first tick.
TEST_F(LeverTest, APressReleasedWithinOneFrameStillPlaysOneGame) {
    using L = LeverSetting;
    struct Case {
        LeverSetting setting;
        int turboStock;
    };
    const Case cases[] = {{L::OneGame, 0},
                          {L::FiveGames, 0},
                          {L::Endless, 0},
                          {L::TurboEndless, 0},
                          {L::OneGame, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting) * 100 + c.turboStock);
        store->setLeverSetting(c.setting);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurbo, c.turboStock > 0 ? 1 : 0);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, c.turboStock);
        GameScene* game = startGame(1);
        fixTable(game, 0);
        const std::int64_t before = games(1);
        harness->touchDown(lever());
        harness->touchUp(lever());
        harness->advance(0.5);
        EXPECT_EQ(games(1) - before, 1);
        EXPECT_FALSE(game->isLeverHeld());
        if (c.turboStock > 0) {
            EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock),
                      c.turboStock - 1);
        }
    }
}

TEST_F(LeverTest, TheScreenIsKeptOnExactlyWhileTheLeverRuns) {
    std::vector<bool> told;
    mk::Application::setKeepScreenOnHandler([&told](bool on) { told.push_back(on); });
    using L = LeverSetting;
    struct Case {
        LeverSetting setting;
        int turboStock;
        bool onAfterASecond;  // still held: a run that ends by itself lets the screen go
    };
    const Case cases[] = {{L::FiveGames, 0, false},
                          {L::Endless, 0, true},
                          {L::TurboEndless, 60, false},
                          {L::TurboEndless, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting) * 10 + c.turboStock);
        told.clear();
        store->setLeverSetting(c.setting);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurbo, c.turboStock > 0 ? 1 : 0);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, c.turboStock);
        GameScene* game = startGame(1);
        fixTable(game, 0);
        hold(2 * mk::Harness::kFrameSeconds);
        EXPECT_TRUE(mk::Application::isScreenKeptOn());
        harness->advance(1.0);
        EXPECT_EQ(mk::Application::isScreenKeptOn(), c.onAfterASecond);
        release();
        harness->step();
        EXPECT_FALSE(mk::Application::isScreenKeptOn());
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
    }
    // A run cut short by leaving the game scene lets the screen go too.
    store->setLeverSetting(LeverSetting::Endless);
    fixTable(startGame(1), 0);
    hold(0.2);
    EXPECT_TRUE(mk::Application::isScreenKeptOn());
    mk::Director::getInstance()->replaceScene(mk::Scene::create());
    harness->step();
    harness->step();
    EXPECT_FALSE(mk::Application::isScreenKeptOn());
    mk::Application::setKeepScreenOnHandler(nullptr);
}

TEST_F(LeverTest, AutoTurboSpendsItsStockAndSwitchesOffWhenEmpty) {
    // One game left: that game is played, the meter shows 0, both labels dim, the switch is off.
    store->setLeverSetting(LeverSetting::TurboEndless);
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurbo, 1);
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 1);
    GameScene* game = startGame(1);
    fixTable(game, 0);
    EXPECT_EQ(game->getTurboLabel()->getOpacity(), 255);
    hold(1.0);
    EXPECT_EQ(games(1), 1);
    EXPECT_EQ(game->getTurboLeftLabel()->getString(), "0");
    EXPECT_EQ(game->getTurboLabel()->getOpacity(), 51);
    EXPECT_EQ(game->getTurboLeftLabel()->getOpacity(), 51);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurbo), 0);
    release();
    harness->step();

    // Nothing left at the press: the switch goes off and the lever setting serves the press.
    store->setLeverSetting(LeverSetting::OneGame);
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurbo, 1);
    hold(1.0);
    EXPECT_EQ(games(1), 2);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurbo), 0);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 0);
    release();
}

TEST_F(LeverTest, AHitDuringAutoTurboStillSpendsItsGame) {
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurbo, 1);
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 10);
    GameScene* game = startGame(1);
    fixTable(game, 2);  // every game of mode 1 hits
    hold(0.5);
    EXPECT_EQ(games(1), 1);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 9);
    EXPECT_EQ(game->getTurboLeftLabel()->getString(), "9");
    EXPECT_TRUE(game->isFreezeRunning());
    EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
}

TEST_F(LeverTest, APressDuringAFreezeMovesTheLeverWithoutAGame) {
    store->setLeverSetting(LeverSetting::TurboEndless);
    GameScene* game = startGame(1);
    fixTable(game, 2);
    hold(0.1);
    release();
    ASSERT_TRUE(game->isFreezeRunning());
    const std::int64_t played = games(1);
    // Inside the presentation nothing gets below it; call the lever as the area would.
    game->Event_Lever(game->getLeverArea(), mk::Button::TouchEventType::Began);
    EXPECT_FLOAT_EQ(game->getLever()->getPositionY(), 360.5f);
    harness->advance(0.5);
    EXPECT_LT(game->getLever()->getPositionY(), 300.0f);
    EXPECT_EQ(games(1), played);
    EXPECT_FALSE(game->isSwipeEnabled());
    game->Event_Lever(game->getLeverArea(), mk::Button::TouchEventType::Ended);
    EXPECT_FALSE(game->isSwipeEnabled()) << "the swipe menu stays closed during a freeze";
}

TEST_F(LeverTest, SpaceHeldPressesTheLever) {
    store->setLeverSetting(LeverSetting::TurboEndless);
    GameScene* game = startGame(1);
    fixTable(game, 0);
    harness->keyPress(mk::KeyCode::Space);
    harness->advance(0.5);
    EXPECT_TRUE(game->isLeverHeld());
    EXPECT_GE(games(1), 49);
    harness->keyRelease(mk::KeyCode::Space);
    const std::int64_t played = games(1);
    harness->advance(0.5);
    EXPECT_EQ(games(1), played);
}

TEST_F(LeverTest, TheBackKeyOpensThePauseViewOnlyWhilePlayIsQuiet) {
    GameScene* game = startGame(1);
    harness->keyBack();
    harness->step();
    ASSERT_NE(game->getPauseView(), nullptr);
    EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));

    // During a freeze the key does nothing.
    restartFresh();
    game = startGame(1);
    fixTable(game, 2);
    hold(0.1);
    release();
    ASSERT_TRUE(game->isFreezeRunning());
    harness->keyBack();
    harness->step();
    EXPECT_EQ(game->getPauseView(), nullptr);

    // Nor while a STEP-UP mission banner is up.
    restartFresh();
    game = startGame(18);
    ASSERT_NE(game->getMissionView(), nullptr);
    harness->keyBack();
    harness->step();
    EXPECT_EQ(game->getPauseView(), nullptr);
}

// The leave dialog over a running lever: no game is drawn behind it, whatever runs the lever
// (the held settings, the 5/10/100-game runs, auto-turbo), and Cancel with the lever still held
// picks the run up again.
TEST_F(LeverTest, NoGameIsDrawnBehindTheLeaveDialog) {
    using L = LeverSetting;
    struct Case {
        LeverSetting setting;
        bool turbo;
    };
    for (const Case c : {Case{L::TurboEndless, false}, Case{L::Endless, false},
                         Case{L::HundredGames, false}, Case{L::TurboEndless, true}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.setting) << (c.turbo ? " turbo" : ""));
        restartFresh();
        store->setLeverSetting(c.setting);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurbo, c.turbo ? 1 : 0);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 2000);
        GameScene* game = startGame(1);
        fixTable(game, 0);
        hold(0.03);
        harness->keyBack();
        harness->step();
        ASSERT_NE(game->getPauseView(), nullptr);
        const std::int64_t atDialog = games(1);
        const int stockAtDialog = store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock);
        harness->advance(3.0);
        EXPECT_EQ(games(1), atDialog);
        EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), stockAtDialog);
        cancelWithSecondFinger();
        harness->advance(0.2);
        EXPECT_GT(games(1), atDialog) << "the held lever plays on after Cancel";
        release();
    }
}

// Cancel picks up a held lever that then hits: the freeze keeps the back key closed, so no
// second dialog opens over it.
TEST_F(LeverTest, CancelLeavesTheBackKeyClosedWhenTheRunHitsAFreeze) {
    store->setLeverSetting(LeverSetting::TurboEndless);
    GameScene* game = startGame(1);
    fixTable(game, 0);
    hold(0.03);
    harness->keyBack();
    harness->advance(1.0);
    fixTable(game, 2);  // the next game hits
    cancelWithSecondFinger();
    harness->advance(0.5);
    ASSERT_TRUE(game->isFreezeRunning());
    EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
    harness->keyBack();
    harness->advance(3.0);
    EXPECT_EQ(game->getPauseView(), nullptr);
    EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
    release();
}

}  // namespace

namespace {

// The seventh digit: the counter gains a ghost digit and narrows so that the read-out and its
// ghosts still fill the same window, the count right-aligned over them.
TEST_F(LeverTest, AMillionGamesStayInsideTheCounterWindow) {
    store->setInt(catalog::recordIndex(1), savekey::kGameCount, 999999);
    GameScene* game = startGame(1);
    fixTable(game, 0);
    mk::Label* count = game->getGameCountLabel();
    auto ghost = [&] {
        for (mk::Label* l : labelsBelow(game))
            if (l != count && l->getString().find("888") != std::string::npos &&
                l->getString().size() >= 6 && l->getString()[0] == '1')
                return l;
        return static_cast<mk::Label*>(nullptr);
    };
    ASSERT_NE(ghost(), nullptr);
    const mk::Rect window = ghost()->getWorldBoundingBox();
    EXPECT_EQ(count->getString(), "999999");
    harness->tap(lever());
    harness->advance(0.3);
    ASSERT_EQ(count->getString(), "1000000");
    EXPECT_EQ(ghost()->getString(), "1888888");
    const mk::Rect now = ghost()->getWorldBoundingBox();
    const mk::Rect digits = count->getWorldBoundingBox();
    EXPECT_NEAR(now.size.width, window.size.width, 1.0f);
    EXPECT_NEAR(now.maxX(), window.maxX(), 1.0f);
    EXPECT_GE(digits.minX(), window.minX() - 1.0f);
    EXPECT_NEAR(digits.maxX(), window.maxX(), 1.0f);
}

}  // namespace
