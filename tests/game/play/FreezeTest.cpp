// SPDX-License-Identifier: MIT
#include <algorithm>
#include "PlayFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/play/FreezeView.h"
#include "game/play/PlayRules.h"
#include "game/savedata/ModeCatalog.h"
#include "game/views/MissionView.h"
#include "game/views/ResultView.h"
#include "tests/support/CounterKeys.h"

namespace {

class FreezeTest : public PlayTest {
protected:
    // Plays one game that hits and runs on to the frame after the freeze step.
    GameScene* freezeIn(int mode, std::int32_t entry) {
        store->setLeverSetting(LeverSetting::OneGame);
        GameScene* game = startGame(mode);
        fixTable(game, entry);
        harness->touchDown(lever());
        harness->step();
        release();
        harness->advance(2.6);  // past the longest freeze delay
        return game;
    }
};

TEST_F(FreezeTest, TheFreezeBooksItsRecordsAndSavesBeforeThePresentation) {
    store->setInt(savekey::kSettingsRecord, savekey::kVibration, 1);
    GameScene* game = freezeIn(1, 2);
    ASSERT_NE(game->getFreezeView(), nullptr);
    ASSERT_NE(game->getResultView(), nullptr);
    EXPECT_EQ(plays("Movrik_SE_002"), 1) << "a mode's first freeze";
    EXPECT_EQ(countEvents("vibrate"), 1);
    EXPECT_EQ(store->getInt(catalog::recordIndex(1), savekey::kFreezeCount), 1);
    EXPECT_EQ(store->getInt(catalog::recordIndex(1), savekey::kShortest), 1);
    EXPECT_EQ(store->getInt(catalog::recordIndex(1), savekey::kLongest), 1);
    EXPECT_EQ(store->getInt(catalog::recordIndex(1), savekey::kGameCount), 0);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kDrawnGames), 1);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kDrawnOddsId), 1);

    // On disk already, before anything of the presentation was shown.
    mk::ValueMap root = mk::plistFromString(saveFileBytes());
    const mk::ValueMap& record = root[SaveStore::recordName(catalog::recordIndex(1))].asValueMap();
    EXPECT_EQ(mk::intAt(record, savekey::kFreezeCount), 1);
    EXPECT_EQ(mk::intAt(record, savekey::kShortest), 1);
}

TEST_F(FreezeTest, VibrationOnlyWhenSwitchedOn) {
    store->setInt(savekey::kSettingsRecord, savekey::kVibration, 0);
    freezeIn(1, 2);
    EXPECT_EQ(countEvents("vibrate"), 0);
}

TEST_F(FreezeTest, LaterFreezesChooseAmongTheFreezeSounds) {
    store->setInt(catalog::recordIndex(1), savekey::kFreezeCount, 3);
    store->setInt(catalog::recordIndex(1), savekey::kShortest, 5);
    store->setInt(catalog::recordIndex(1), savekey::kLongest, 9);
    GameScene* game = freezeIn(1, 2);
    int sounds = 0;
    for (const char* s : {"Movrik_SE_000", "Movrik_SE_001", "Movrik_SE_002", "SE_Puchu_00"})
        sounds += plays(s);
    EXPECT_EQ(sounds, 1);
    // g = 1 is shorter than the best but not longer than the worst.
    EXPECT_EQ(store->getInt(catalog::recordIndex(1), savekey::kShortest), 1);
    EXPECT_EQ(store->getInt(catalog::recordIndex(1), savekey::kLongest), 9);
    (void)game;
}

TEST_F(FreezeTest, FreeModeCountsTheOddsClassAndOffersStepUp) {
    struct Case {
        std::int32_t entry;
        int oddsId;
    };
    // 32768 may become 15 or 17 by the second draw; the others are fixed.
    for (const Case& c : {Case{8192, 13}, Case{16384, 14}, Case{65536, 16}}) {
        SCOPED_TRACE(c.entry);
        restartFresh();
        freezeIn(0, c.entry);
        EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kDrawnOddsId), c.oddsId);
        EXPECT_EQ(store->getInt(savekey::kFreeRecord, freeCounterKey(c.oddsId)), 1);
        EXPECT_EQ(store->getString(savekey::kFreeRecord, savekey::kCurrentMode),
                  savekey::kFreeModeStepUp)
            << "STEP-UP is still locked";
    }
    restartFresh();
    store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
    freezeIn(0, 8192);
    EXPECT_EQ(store->getString(savekey::kFreeRecord, savekey::kCurrentMode),
              savekey::kFreeModeNormal);
}

TEST_F(FreezeTest, ThePresentationKeepsItsTimeline) {
    GameScene* game = freezeIn(1, 2);
    FreezeView* view = game->getFreezeView();
    ASSERT_NE(view, nullptr);
    // Find how long the presentation has been up: it opened on the frame the freeze ran.
    // Run it again from scratch on a fresh view to read exact times.
    view->removeFromParent();
    harness->step();
    view = FreezeView::create({.oddsId = 1, .games = 1, .mode = 1});
    int done = 0;
    view->setOnDone([&done] { ++done; });
    game->addChild(view, 30);
    const double opened = harness->time();
    mk::Node* stage = nullptr;
    mk::Node* flash = nullptr;
    for (mk::Node* child : view->getChildren()) {
        if (child->getLocalZOrder() == 1)
            stage = child;
        if (child->getLocalZOrder() == 2)
            flash = child;
    }
    ASSERT_TRUE(stage && flash);
    auto frameName = [stage] { return static_cast<mk::Sprite*>(stage)->getImageName(); };
    auto at = [&](double t) {
        while (harness->time() - opened < t - 1e-9) harness->step();
    };
    const double frame = mk::Harness::kFrameSeconds;
    at(0.04);
    EXPECT_EQ(flash->getOpacity(), 255);
    // Out by 0.15 s, in again by 0.25 s, out by 0.35 s: sample every frame.
    int lowest = 255, highest = 0;
    while (harness->time() - opened < 0.15) {
        harness->step();
        lowest = std::min<int>(lowest, flash->getOpacity());
    }
    while (harness->time() - opened < 0.3) {
        harness->step();
        highest = std::max<int>(highest, flash->getOpacity());
    }
    EXPECT_LT(lowest, 40);
    EXPECT_GT(highest, 215);
    at(0.36);
    EXPECT_EQ(flash->getOpacity(), 0);
    at(0.37);
    EXPECT_TRUE(frameName().empty());
    at(0.41 + frame);
    EXPECT_NE(frameName().find("MovrikAnime"), std::string::npos);
    at(0.72 + frame);
    EXPECT_TRUE(frameName().empty()) << "animation A returns to the empty frame";
    at(2.48);
    EXPECT_TRUE(frameName().empty());
    at(2.5 + frame);
    EXPECT_NE(frameName().find("StopAnime"), std::string::npos);
    at(2.948 - frame);
    EXPECT_EQ(view->getTelop(), nullptr);
    // A tap before the telop does nothing.
    harness->tap(mk::Vec2(288, 512));
    at(2.948 + 2 * frame);
    ASSERT_NE(view->getTelop(), nullptr);
    EXPECT_TRUE(view->isTapAllowed());
    EXPECT_TRUE(frameName().empty());

    // Several fast taps: one result music, one callback, a second after the first tap.
    const int musicBefore = plays("result0");
    harness->tap(mk::Vec2(100, 100));
    const double tapped = harness->time();
    harness->tap(mk::Vec2(300, 700));
    harness->tap(mk::Vec2(200, 400));
    EXPECT_EQ(plays("result0"), musicBefore + 1);
    EXPECT_EQ(plays("result02"), 1) << "odds id 1 plays the 1/2 music";
    while (harness->time() - tapped < 1.0 - frame - 1e-9) harness->step();
    EXPECT_EQ(done, 0);
    harness->advance(2 * frame);
    EXPECT_EQ(done, 1);
    harness->advance(0.5);
    EXPECT_EQ(done, 1);
}

TEST_F(FreezeTest, TelopsByOddsId) {
    struct Case {
        int oddsId;
        const char* telop;
    };
    FreezeView* view = FreezeView::create({});
    for (Case c : {Case{1, "Telop_12.png"}, Case{7, "Telop_128.png"}, Case{14, "Telop_16384.png"},
                   Case{17, "Telop_98304.png"}})
        EXPECT_EQ(view->chooseTelop(c.oddsId), c.telop);
    int plain = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string t = view->chooseTelop(5);
        ASSERT_EQ(t.rfind("Telop_", 0), 0u);
        ASSERT_EQ(t.size(), std::string("Telop_0.png").size()) << t;
        plain += t == "Telop_0.png";
    }
    // Three in four plain, plus the eighth of the rest that is telop 0 too.
    EXPECT_GT(plain, 260);
    EXPECT_LT(plain, 360);
}

}  // namespace

// What a freeze drew travels from its bookkeeping to the screens as a value: the save's copies
// of the odds id and the games are written as they always were, but the result shows the
// record it was handed even when the save's copies say otherwise.
TEST_F(FreezeTest, TheFreezeTravelsToTheScreensAsAValue) {
    struct Case {
        int mode, step, drawn;
        std::int64_t games;
        FreezeRecord expected;
    };
    for (const Case& c : {
             Case{1, 0, 1, 5, {.oddsId = 1, .games = 5, .mode = 1, .step = 0}},
             Case{0, 0, 14, 300, {.oddsId = 14, .games = 300, .mode = 0, .step = 0}},
             // A cleared step shows the step's odds, not the id the draw stored.
             Case{18,
                  3,
                  18,
                  40,
                  {.oddsId = catalog::stepOddsId(3), .games = 40, .mode = 18, .step = 3}},
         }) {
        SCOPED_TRACE(c.mode);
        restartFresh();
        store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, c.step);
        store->setInt(savekey::kStepUpRecord, savekey::kChallengeRunning, 1);
        store->setInt64(c.mode, savekey::kGameCount, c.games);
        const FreezeRecord got = playrules::recordFreeze(*store, c.mode, c.drawn);
        EXPECT_EQ(got.oddsId, c.expected.oddsId);
        EXPECT_EQ(got.games, c.expected.games);
        EXPECT_EQ(got.mode, c.expected.mode);
        EXPECT_EQ(got.step, c.expected.step);
        EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kDrawnOddsId), got.oddsId);
        EXPECT_EQ(store->getInt64(savekey::kSettingsRecord, savekey::kDrawnGames), got.games);
    }

    store->setInt(savekey::kSettingsRecord, savekey::kDrawnOddsId, 17);
    store->setInt64(savekey::kSettingsRecord, savekey::kDrawnGames, 999);
    ResultView* result = ResultView::create({.oddsId = 5, .games = 77, .mode = 5});
    ASSERT_NE(result, nullptr);
    makeOwnerScene()->addChild(result);
    const std::vector<std::string> texts = textsBelow(result);
    EXPECT_NE(std::find(texts.begin(), texts.end(), ResultView::oddsName(5)), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "in 77 times"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), ResultView::oddsName(17)), texts.end());
}
