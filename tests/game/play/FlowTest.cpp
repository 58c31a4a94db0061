// SPDX-License-Identifier: MIT
#include "PlayFixture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "game/play/FreezeView.h"
#include "game/scenes/TitleScene.h"
#include "game/views/GameOverView.h"
#include "game/views/MissionView.h"
#include "game/views/PauseView.h"
#include "game/views/PromoAppsStrip.h"
#include "game/views/ResultView.h"
#include "tests/support/Across.h"
#include "tests/support/CounterKeys.h"

#include <cstdlib>

namespace {

// A share backend that only records the posts; results are reported by the test.
class FakeShare : public SocialShareBackend {
public:
    // The counter is borrowed, not owned: it has to outlive the backend, since a post writes
    // through the pointer. The tests below point it at a local of their own.
    explicit FakeShare(int* posts) : posts_(posts) {}
    bool isAvailable(int) override { return true; }
    // Counting is all that happens here. No outcome comes back from a post, so a test that needs
    // one calls SocialShare::reportResult itself afterwards.
    void post(int, const std::string&, const std::string&) override { ++*posts_; }

private:
    int* posts_;
};

// Cuts a round of play into stages that the tests run in order: pressOnce plays a game up to its
// outcome, throughPresentation gets from the freeze to the result's buttons, and pressBack leaves
// the result. Each stage moves the harness clock by a fixed time and counts on the one before it;
// pressBack, for instance, fails without a result view. The last two helpers only read what is on
// the screen.
class FlowTest : public PlayTest {
protected:
    // One press that hits (or, with entry 0, one plain game), then the freeze delay.
    void pressOnce(GameScene* game, std::int32_t entry) {
        store->setLeverSetting(LeverSetting::OneGame);
        // Fixed before the lever goes down, so that the press already plays against this entry.
        // Entry 2 is the 1/2 hit, 64 the 1/64 and 8192 the 1/8192 one.
        fixTable(game, entry);
        harness->touchDown(lever());
        harness->step();
        release();
        // Longer than the longest freeze delay, so on return the outcome is settled: either the
        // freeze runs or the plain game is over.
        harness->advance(2.6);
    }
    // Taps through the presentation and waits for the result view's buttons.
    void throughPresentation() {
        // A tap counts only once the telop is up, 2.948 s into the presentation, and an earlier
        // one is ignored. With a shorter wait here the presentation could stay open for good.
        harness->advance(3.0);
        harness->tap(mk::Vec2(288, 512));
        // The freeze hands over one second after the tap, which the 1.2 s covers; the other 3.1 s
        // are for the result view to bring up its buttons.
        harness->advance(1.2 + 3.1);
    }
    void dismissMission(GameScene* game) {
        // No mission is not a failure here; the helper then returns at once and the clock stays
        // where it was.
        if (!game->getMissionView())
            return;
        harness->advance(3.0);
        // A failing ASSERT leaves only this helper and not the test that called it, so the lines
        // after the call still run.
        ASSERT_TRUE(harness->tapNode("BTN_CLOSE_MV"));
        harness->advance(1.0);
    }
    void pressBack() {
        // The result view exists from the moment of the freeze, under the presentation, so finding
        // it does not prove that it can be pressed. Call throughPresentation first.
        ResultView* result = gameScene()->getResultView();
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->getBackButton(), nullptr);
        // The view leaves on touch-down and is gone after that frame.
        const mk::Vec2 at = mk::Harness::centreOf(result->getBackButton());
        // The press goes to a point read beforehand, because the button goes with its view during
        // the step; the release must not ask the button for its place again.
        harness->touchDown(at);
        harness->step();
        harness->touchUp(at);
    }
    std::string oddsShown() {
        // The cast of a missing node gives null and so an empty string: a test then fails on its
        // comparison instead of crashing.
        auto* label = dynamic_cast<mk::Label*>(harness->find("OddsName"));
        return label ? label->getString() : "";
    }
    bool onTitle() {
        // The title is looked for as a direct child of the running scene, not as the scene itself
        // and not any deeper.
        mk::Scene* scene = mk::Director::getInstance()->getRunningScene();
        for (mk::Node* child : scene->getChildren())
            if (dynamic_cast<TitleScene*>(child))
                return true;
        return false;
    }
};

TEST_F(FlowTest, AFixedModeFreezeShowsItsOddsAndReturnsToTheTitle) {
    // An item already announced is not announced again on the result view, where the announcement
    // would cover the back button.
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    GameScene* game = startGame(1);
    pressOnce(game, 2);
    EXPECT_EQ(oddsShown(), "1/2");
    throughPresentation();
    EXPECT_EQ(game->getFreezeView(), nullptr);
    pressBack();
    // The freeze ends with the press itself, while the scene changes later: the two waits below
    // pin the change between 1.0 and 1.3 s after it.
    EXPECT_FALSE(game->isFreezeRunning());
    harness->advance(1.0);
    EXPECT_FALSE(onTitle());
    harness->advance(0.3);
    EXPECT_TRUE(onTitle());
}

TEST_F(FlowTest, StepUpClearsAStepAndGoesOnToTheNextMission) {
    store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    // A step's odds are 1 in 512 halved once per step: step 3 is 1/64, step 4 is 1/32 and step 8,
    // the last, is 1/2. The entry given to pressOnce has to match the step.
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 3);
    GameScene* game = startGame(18);
    ASSERT_NE(game->getMissionView(), nullptr);
    dismissMission(game);
    // It is checked after the mission was closed and before the first game.
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kChallengeRunning), 1);
    pressOnce(game, 64);
    // The ids of these odds count the powers of two: 64 is 2 to the 6th, hence 6, as 1/2 has id 1.
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kDrawnOddsId), 6);
    EXPECT_EQ(oddsShown(), "1/64") << "the step's odds, never the mode's name";
    // The clear is booked at the freeze, before the presentation is tapped away: step 3 has its
    // mark and the current step is already 4.
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, stepClearKey(3)), 1);
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kCurrentMode), 4);
    throughPresentation();
    pressBack();
    harness->step();
    // One frame after the back press the next mission is up in the same game scene, with the count
    // back at 0 and the label at step 4's odds. A fixed mode would go to the title instead.
    EXPECT_NE(game->getMissionView(), nullptr);
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kGameCount), 0);
    EXPECT_EQ(game->getGameCountLabel()->getString(), "0");
    EXPECT_EQ(game->getModeLabel()->getString(), "STEP-UP 1/32");
    EXPECT_FALSE(onTitle());
}

TEST_F(FlowTest, TheLastStepEndsTheChallenge) {
    store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    // Step 8 is the last one, so a hit has no next step to move to and closes the challenge.
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 8);
    // The modes the clear opens are already announced, so nothing covers the back button.
    store->setItemState(savekey::kItemStepUp, ItemState::Announced);
    store->setItemState(savekey::kItemModes2To512, ItemState::Announced);
    GameScene* game = startGame(18);
    dismissMission(game);
    pressOnce(game, 2);
    // Clearing the last step puts all of the challenge's state back: not running, step 0, and free
    // mode on its normal table.
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kChallengeRunning), 0);
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kCurrentMode), 0);
    EXPECT_EQ(store->getString(savekey::kFreeRecord, savekey::kCurrentMode),
              savekey::kFreeModeNormal);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kDrawnOddsId), 1);
    // The telop does not exist before this time. It stays up until it is tapped, so the second
    // wait inside throughPresentation does no harm.
    harness->advance(3.0);
    ASSERT_NE(game->getFreezeView(), nullptr);
    EXPECT_EQ(game->getFreezeView()->getTelop()->getImageName(), "Telop_12.png");
    throughPresentation();
    // The music of a 1/2 result, started by the tap, so it may be counted only after the
    // presentation.
    EXPECT_EQ(plays("result02"), 1);
    pressBack();
    harness->advance(1.2);
    EXPECT_TRUE(onTitle());
}

TEST_F(FlowTest, TheGameThatReachesTheLimitIsAGameOverUnlessItHits) {
    // Step 8 allows two games: the second plain game fails the step.
    store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 8);
    // One game is already on the count, so the single press below is the second and reaches the
    // limit of two.
    store->setInt(savekey::kStepUpRecord, savekey::kGameCount, 1);
    GameScene* game = startGame(18);
    dismissMission(game);
    pressOnce(game, 0);
    // The failure takes the place of the freeze: the game over view is up, the challenge is no
    // longer running and its count is back at 0.
    EXPECT_NE(game->getGameOverView(), nullptr);
    EXPECT_FALSE(game->isFreezeRunning());
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kChallengeRunning), 0);
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kGameCount), 0);

    // The same state once more, but now the game that reaches the limit hits: 1 + 1 = 2 again, and
    // the hit wins over the limit. The state is written again and the game pointer replaced, as
    // both belonged to the run before.
    restartFresh();
    store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 8);
    store->setInt(savekey::kStepUpRecord, savekey::kGameCount, 1);
    game = startGame(18);
    dismissMission(game);
    pressOnce(game, 2);
    EXPECT_EQ(game->getGameOverView(), nullptr);
    EXPECT_TRUE(game->isFreezeRunning());
}

TEST_F(FlowTest, AFreeFreezeWhileStepUpIsLockedOpensTheFirstMission) {
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    // Mode 0 is free play. STEP-UP's unlock is left unset, which is what makes this freeze lead
    // into a challenge; with it set, free mode would stay on its normal table.
    GameScene* game = startGame(0);
    pressOnce(game, 8192);
    EXPECT_EQ(oddsShown(), "1/8192");
    throughPresentation();
    // The result view's own announcement (the 1/8192 mode) stands in the way first.
    while (harness->find("BTN_CLOSE_RV")) {
        // The pauses let the close button come up and the closed announcement go away. As a loop
        // this copes with none, one or several announcements in a row.
        harness->advance(1.0);
        harness->tapNode("BTN_CLOSE_RV");
        harness->advance(0.6);
    }
    pressBack();
    harness->step();
    // The switch happens without a change of scene: the same game object now plays on record 18,
    // the mode STEP-UP uses, and the save says so too.
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kGameMode), 18);
    EXPECT_NE(game->getMissionView(), nullptr);
    EXPECT_EQ(game->getRecordIndex(), 18);
    // Step 0 has odds of 1/512, and a challenge entered from free play carries the Free prefix
    // where one started as mode 18 reads STEP-UP.
    EXPECT_EQ(game->getModeLabel()->getString(), "Free 1/512");
    // Here the challenge counts as running, and as the first one, while its mission is still on
    // the screen.
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kChallengeRunning), 1);
    EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kChallengeCount), 1);
}

TEST_F(FlowTest, FailingAChallengeFromFreeGoesBackToFreeAndIsSaved) {
    // With this value in the free record, a game started in mode 0 opens straight on the STEP-UP
    // record, as the check of index 18 shows.
    store->setString(savekey::kFreeRecord, savekey::kCurrentMode, savekey::kFreeModeStepUp);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 8);
    GameScene* game = startGame(0);
    EXPECT_EQ(game->getRecordIndex(), 18);
    dismissMission(game);
    // Step 8 allows two games and the count starts at 0, so it takes both plain games to fail.
    pressOnce(game, 0);
    pressOnce(game, 0);
    ASSERT_NE(game->getGameOverView(), nullptr);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kGameMode), 0);
    EXPECT_EQ(store->getString(savekey::kFreeRecord, savekey::kCurrentMode),
              savekey::kFreeModeNormal);
    // Read from the bytes of the save file and not from the store, which would give the new values
    // even if nothing had been written.
    const mk::ValueMap onDisk = mk::plistFromString(saveFileBytes());
    EXPECT_EQ(mk::intAt(onDisk.at(SaveStore::recordName(savekey::kSettingsRecord)).asValueMap(),
                        savekey::kGameMode),
              0);
    EXPECT_EQ(mk::stringAt(onDisk.at(SaveStore::recordName(savekey::kFreeRecord)).asValueMap(),
                           savekey::kCurrentMode),
              savekey::kFreeModeNormal);
    EXPECT_EQ(mk::intAt(onDisk.at(SaveStore::recordName(savekey::kStepUpRecord)).asValueMap(),
                        savekey::kChallengeRunning),
              0);
}

TEST_F(FlowTest, ASuccessfulShareGrantsTheLever5OnlyFromZero) {
    struct Case {
        int before;
        int result;
        int after;
    };
    // Result 0 is the success and 1 is not. Only the first case changes the item, 0 to 1; an item
    // already at 1 or 2 keeps its state, and the failed share leaves 0 at 0.
    for (Case c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{2, 0, 2}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.result);
        restartFresh();
        int posts = 0;
        SocialShare::setBackend(std::make_unique<FakeShare>(&posts));
        store->setItemState(savekey::kItemLever10, ItemState::Announced);
        GameScene* game = startGame(1);
        pressOnce(game, 2);
        throughPresentation();
        // After the result view's check
        store->setInt(savekey::kItemsRecord, savekey::kItemLever5, c.before);
        ASSERT_TRUE(harness->tapNode("ShareButton"));
        // The post follows the tap with a short delay, so the count is read only after this.
        harness->advance(0.2);
        EXPECT_EQ(posts, 1);
        // Stands in for the answer of the share service; the step after it lets the game act on
        // the answer before the item is read.
        SocialShare::reportResult(c.result);
        harness->step();
        EXPECT_EQ(store->getInt(savekey::kItemsRecord, savekey::kItemLever5), c.after);
        // The fake points at this pass's counter, so it is replaced before the counter goes out of
        // scope.
        SocialShare::setBackend(std::make_unique<DesktopSocialShare>());
    }
}

TEST_F(FlowTest, TheScreenshotNeverShowsTheTwoButtons) {
    int posts = 0;
    SocialShare::setBackend(std::make_unique<FakeShare>(&posts));
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    GameScene* game = startGame(1);
    pressOnce(game, 2);
    throughPresentation();
    // At 576 x 1024 a point is a pixel, so the buttons' boxes can be used directly as pixel ranges
    // further down.
    auto renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
    ASSERT_NE(renderer, nullptr);
    harness->setRenderer(renderer.get());
    ResultView* result = game->getResultView();
    ASSERT_NE(result, nullptr);
    mk::Button* buttons[2] = {result->getShareButton(), result->getBackButton()};
    ASSERT_TRUE(harness->tapNode("ShareButton"));

    // The frame the shot was taken in, drawn again: with the buttons shown, and without them.
    auto render = [](bool withButtons, mk::Button* const* bs) {
        for (int i = 0; i < 2; ++i) {
            // Full opacity whenever it draws, so that visibility alone decides whether a button is
            // in the picture, and a fade in progress cannot make it faint.
            bs[i]->setVisible(withButtons);
            bs[i]->setOpacity(255);
        }
        mk::RenderTexture* target = mk::RenderTexture::create(576, 1024);
        target->begin();
        mk::Director::getInstance()->getRunningScene()->visit();
        target->end();
        for (int i = 0; i < 2; ++i) {
            bs[i]->setVisible(true);
            // Left visible but at opacity 0 after each drawing, so the buttons do not show in the
            // frames that follow.
            bs[i]->setOpacity(0);
        }
        return target->getImage();
    };
    // Both references are drawn before the clock moves again. A step in between would move the
    // animation on, and the pictures would differ from the shot for reasons other than the
    // buttons.
    const mk::Image without = render(false, buttons);
    const mk::Image with = render(true, buttons);
    harness->advance(0.2);
    ASSERT_EQ(posts, 1);
    mk::Image shot;
    auto& files = mk::FileUtils::getInstance();
    ASSERT_TRUE(
        mk::decodeImageFile(files.getStringFromFile(files.getWritablePath() + "screenshot.png"),
                            "screenshot.png", shot));
    // The sizes must agree before pixels are compared, because the comparison uses one picture's
    // offsets for both.
    ASSERT_EQ(shot.width, without.width);
    ASSERT_EQ(shot.height, without.height);

    // Counts the pixels of a box in which red, green or blue differs by more than 8 of 255; alpha
    // is ignored. The box must lie inside the picture, as nothing clips it.
    auto differing = [](const mk::Image& a, const mk::Image& b, const mk::Rect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.origin.y); y < r.origin.y + r.size.height; ++y)
            for (int x = static_cast<int>(r.origin.x); x < r.origin.x + r.size.width; ++x) {
                // Boxes count y from the bottom and picture rows run from the top, so y is turned
                // over. In a 576 x 1024 picture, x 10 and y 0 lie in row 1023, at byte (1023 * 576
                // + 10) * 4 = 2357032.
                const std::size_t i =
                    (static_cast<std::size_t>(a.height - 1 - y) * a.width + x) * 4;
                for (int k = 0; k < 3; ++k)
                    if (std::abs(a.rgba[i + k] - b.rgba[i + k]) > 8) {
                        // A pixel counts once, however many of its channels differ.
                        ++n;
                        break;
                    }
            }
        return n;
    };
    for (mk::Button* b : buttons) {
        const mk::Rect where = b->getWorldBoundingBox();
        // The guard for the next line: if the two references did not differ at the button, finding
        // no difference in the shot would prove nothing.
        EXPECT_GT(differing(with, without, where), 100) << "the check would see a button";
        EXPECT_EQ(differing(shot, without, where), 0);
    }
    // The renderer belongs to this test, so the harness has to let go of it before it is
    // destroyed.
    harness->setRenderer(nullptr);
}

// The shared picture is the game's column on every screen shape: 576 x 1024 points, opaque,
// what the window's middle shows (the wings of a landscape screen and the bands of a tall
// phone stay out).
TEST_F(FlowTest, TheScreenshotIsTheOpaqueColumnOnEveryShape) {
    int posts = 0;
    SocialShare::setBackend(std::make_unique<FakeShare>(&posts));
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    mk::Director* d = mk::Director::getInstance();
    for (const mk::Vec2 frame : {mk::Vec2(1920, 1080), mk::Vec2(390, 844), mk::Vec2(576, 1024)}) {
        SCOPED_TRACE(testing::Message() << frame.x << "x" << frame.y);
        // Set before the game starts, so the scene is laid out for this shape from its first
        // frame.
        d->setFrameSize(frame.x, frame.y);
        GameScene* game = startGame(1);
        pressOnce(game, 2);
        throughPresentation();
        auto renderer = mk::sdl::SdlRenderer::createSoftware(static_cast<int>(frame.x),
                                                             static_cast<int>(frame.y));
        ASSERT_NE(renderer, nullptr);
        harness->setRenderer(renderer.get());
        // Draws one frame with the new renderer, so that there is a screen to read back before the
        // share is tapped.
        harness->step();
        const mk::Image screen = renderer->readPixels();
        // The counter runs on over all shapes, so each pass checks for one post more than it
        // found.
        const int before = posts;
        ASSERT_TRUE(harness->tapNode("ShareButton"));
        harness->advance(0.2);
        ASSERT_EQ(posts, before + 1);
        mk::Image shot;
        auto& files = mk::FileUtils::getInstance();
        ASSERT_TRUE(
            mk::decodeImageFile(files.getStringFromFile(files.getWritablePath() + "screenshot.png"),
                                "screenshot.png", shot));
        const float density = d->getContentScale();
        // The column is 576 points wide at any density, and the one pixel of tolerance takes up
        // the rounding.
        EXPECT_NEAR(shot.width, 576 * density, 1);
        EXPECT_NEAR(shot.height, 1024 * density, 1);
        int clear = 0;
        // Starts at byte 3 and goes in fours, which visits only the alpha of each pixel.
        for (size_t i = 3; i < shot.rgba.size(); i += 4) clear += shot.rgba[i] != 255;
        EXPECT_EQ(clear, 0) << "pixels not opaque";
        // The column's middle row, left of the buttons, is the screen's (the window's middle).
        const int sy = shot.height / 2 + 40, y = static_cast<int>(frame.y) / 2 + 40;
        // Where the column starts in the window: a shot 608 pixels wide in a window of 1920 starts
        // at (1920 - 608) / 2 = 656. On a phone as wide as its column it is 0.
        const int x0 = (static_cast<int>(frame.x) - shot.width) / 2;
        int differ = 0;
        for (int x = 4; x < shot.width / 4; ++x) {
            const auto* a = shot.pixel(x, sy);
            const auto* b = screen.pixel(x0 + x, y);
            // The three channel differences are added up, and a pixel counts above 24 in total;
            // fewer than four such pixels may be left over the row.
            differ += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
        }
        EXPECT_LT(differ, 4);
        harness->setRenderer(nullptr);
        // Back to the title before the next shape, so that each pass starts its game anew.
        pressBack();
        harness->advance(1.3);
    }
}

}  // namespace

// A downward swipe on the trigger opens the in-game menu; the turbo switch in it shows on the
// machine's labels once the menu has closed.
TEST_F(FlowTest, TheSwipeMenuOpensFromTheTriggerAndItsTurboSwitchReachesTheLabels) {
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 30);
    GameScene* game = startGame(1);
    harness->advance(0.5);
    // y grows upwards, so going from 900 to 700 is a swipe down; the one that closes the menu adds
    // 150 to y.
    harness->swipe(mk::Vec2(288, 900), mk::Vec2(288, 700), 0.2);
    harness->advance(0.1);
    ASSERT_NE(game->getGameMenu(), nullptr);
    EXPECT_EQ(plays("Swipe_OPEN"), 1);
    harness->advance(0.6);

    ASSERT_TRUE(harness->tapNode("Btn_Swipe_Turbo"));
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurbo), 1);
    mk::Vec2 tab = mk::Harness::centreOf(harness->find("Swipe_Tab"));
    harness->swipe(tab, tab + mk::Vec2(0, 150), 0.2);
    EXPECT_EQ(game->getGameMenu(), nullptr);
    harness->advance(0.5);
    EXPECT_EQ(game->getTurboLabel()->getOpacity(), 255);

    // The turbo run then plays at once from the lever.
    hold(0.5);
    release();
    // The exact number of games is left open: any fall below 30 shows that the lever used the
    // turbo stock.
    EXPECT_LT(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 30);
}

// The menu's tab answers over its whole picture on every screen shape, though the tab sits in
// the centred design column, which only starts at the screen's left edge on a 9:16 screen; and
// the open menu's buttons and promoted apps are whole on the screen, narrow phones included.
TEST_F(FlowTest, TheMenuOpensAndClosesFromEitherEndOfItsTabOnEveryScreenShape) {
    const mk::HarnessOptions screens[] = {{576, 1024}, {768, 1024}, {1024, 1024},
                                          {1366, 768}, {480, 1024}, {390, 844}};
    for (const mk::HarnessOptions& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.widthPixels << "x" << screen.heightPixels);
        for (const float side : {-1.0f, 1.0f}) {
            // The old harness goes first. The assignment alone would build the new one while the
            // old still lived, and both would work on the one Director.
            harness.reset();
            harness = std::make_unique<mk::Harness>(screen);
            GameScene* game = startGame(1);
            harness->advance(0.5);
            // Two points inside either end of the picture.
            auto nearEnd = [side](const mk::Rect& box) {
                // For a box from 200 to 300 the middle is 250 and the offset 48, which gives 202
                // on the left side and 298 on the right.
                return mk::Vec2(box.midX() + side * (box.size.width / 2 - 2), box.midY());
            };
            const mk::Vec2 from = nearEnd(game->getSwipeTrigger()->getWorldBoundingBox());
            harness->swipe(from, from - mk::Vec2(0, 150), 0.2);
            ASSERT_NE(game->getGameMenu(), nullptr) << "side " << side;
            harness->advance(0.6);
            const mk::Rect screenRect = mk::Director::getInstance()->getScreenRect();
            std::vector<mk::Node*> controls{harness->find("Btn_Swipe_Config"),
                                            harness->find("Btn_Swipe_Turbo"),
                                            harness->find("Btn_Swipe_Exit")};
            // The icons have consecutive tags, so the four are found by counting up from the
            // first.
            for (int i = 0; i < 4; ++i)
                controls.push_back(harness->findByTag(PromoAppsStrip::kFirstIconTag + i));
            for (mk::Node* n : controls) {
                ASSERT_NE(n, nullptr);
                const mk::Rect box = n->getWorldBoundingBox();
                EXPECT_TRUE(box.minX() >= screenRect.minX() && box.maxX() <= screenRect.maxX() &&
                            box.minY() >= screenRect.minY() && box.maxY() <= screenRect.maxY())
                    << n->getName() << " tag " << n->getTag() << " off the screen";
            }
            const mk::Vec2 tab = nearEnd(harness->find("Swipe_Tab")->getWorldBoundingBox());
            harness->swipe(tab, tab + mk::Vec2(0, 150), 0.2);
            EXPECT_EQ(game->getGameMenu(), nullptr) << "side " << side;
        }
    }
}

// A resize while the menu and its settings view are open lays them out again: the settings'
// close button and the menu's tab stay centred and on screen, and the tab still closes the menu.
TEST_F(FlowTest, AResizeWithTheMenuAndItsSettingsOpenKeepsThemCentred) {
    GameScene* game = startGame(1);
    harness->advance(0.5);
    const mk::Vec2 trigger = mk::Harness::centreOf(game->getSwipeTrigger());
    harness->swipe(trigger, trigger - mk::Vec2(0, 150), 0.2);
    harness->advance(0.6);
    ASSERT_TRUE(harness->tapNode("Btn_Swipe_Config"));
    harness->advance(0.6);
    mk::Director* d = mk::Director::getInstance();
    for (const mk::Vec2 frame : {mk::Vec2(1366, 768), mk::Vec2(390, 844), mk::Vec2(768, 1024)}) {
        SCOPED_TRACE(testing::Message() << frame.x << "x" << frame.y);
        d->setFrameSize(frame.x, frame.y);
        // The scene is neither restarted nor reopened; the layout has to follow the new size
        // within this time.
        harness->advance(0.1);
        // Read again for every shape, because the window's width, and with it the middle, changes
        // with the frame.
        const float middle = d->getWinSize().width / 2;
        const mk::Rect screen = d->getScreenRect();
        mk::Node* close = harness->find("Btn_Close_Config");
        ASSERT_NE(close, nullptr);
        const mk::Rect box = close->getWorldBoundingBox();
        EXPECT_TRUE(box.minX() >= screen.minX() && box.maxX() <= screen.maxX());
        EXPECT_NEAR(harness->find("Swipe_Tab")->getWorldBoundingBox().midX(), middle, 0.5f);
        EXPECT_NEAR(harness->find("Swipe_Config_Dim")->getWorldBoundingBox().midX(), middle, 0.5f);
        // The header over the sheet's upper end reaches the top of a screen taller than the
        // window, whatever band the resize left above it.
        const mk::Rect header = harness->find("Swipe_Header")->getWorldBoundingBox();
        EXPECT_GE(header.maxY(), screen.maxY() - 0.5f);
        // The header's lower edge stays at the 1024 of the design, so any extra height of the
        // screen is filled by stretching it upwards.
        EXPECT_NEAR(header.minY(), 1024, 0.5f);
    }
    ASSERT_TRUE(harness->tapNode("Btn_Close_Config"));
    harness->advance(0.6);
    // The tab's place is looked up after the last resize; the swipe would miss it with a point
    // from before.
    const mk::Vec2 tab = mk::Harness::centreOf(harness->find("Swipe_Tab"));
    harness->swipe(tab, tab + mk::Vec2(0, 150), 0.2);
    EXPECT_EQ(game->getGameMenu(), nullptr);
}

// The overlays of play, each open while the window changes shape: what spans the window spans
// the new one, every column and control keeps its place about the middle, and the overlay
// still answers its controls (the freeze takes a tap at the window's edge).
TEST_F(FlowTest, AnOverlayOfPlayOpenWhileTheWindowChangesStaysCentredAndWorking) {
    mk::Director* d = mk::Director::getInstance();
    // Taken on a window of a width no column has, then through every shape.
    auto resizeKeeping = [&](mk::Node* view) {
        ASSERT_NE(view, nullptr);
        // Measured once, on the window as it is now, and compared with every shape after it, so an
        // error that grows from one resize to the next shows as well.
        const AcrossTheWindow before(view);
        for (const mk::Vec2 frame : {mk::Vec2(390, 844), mk::Vec2(768, 1024), mk::Vec2(1366, 768),
                                     mk::Vec2(900, 1024), mk::Vec2(1366, 768)}) {
            SCOPED_TRACE(testing::Message()
                         << view->typeName() << " at " << frame.x << "x" << frame.y);
            // The list comes back to 1366 x 768 by way of 900 x 1024, so a shape is also reached
            // from a different one than the first time. The view is left on that last shape.
            d->setFrameSize(frame.x, frame.y);
            harness->step();
            before.expectKeptOnTheWindowAsItIs();
        }
    };
    // Worked out at the time of the tap, not here: the window is then as wide as the last resize
    // left it, and 20 points from its right end is far outside the centre column.
    const auto edge = [d] { return mk::Vec2(d->getWinSize().width - 20, 512); };

    {
        SCOPED_TRACE("freeze and result");
        d->setFrameSize(900, 1024);
        store->setItemState(savekey::kItemLever10, ItemState::Announced);
        GameScene* game = startGame(1);
        pressOnce(game, 2);
        harness->advance(3.0);
        resizeKeeping(game->getFreezeView());
        harness->tap(edge());
        harness->advance(1.2 + 3.1);
        EXPECT_EQ(game->getFreezeView(), nullptr) << "the tap at the edge ended the freeze";
        // The resizes ended on another shape, so the window goes back to 900 and takes a step
        // before the next view is measured.
        d->setFrameSize(900, 1024);
        harness->step();
        resizeKeeping(game->getResultView());
        pressBack();
        harness->advance(1.3);
        EXPECT_TRUE(onTitle());
    }
    {
        SCOPED_TRACE("pause");
        restartFresh();
        d->setFrameSize(900, 1024);
        GameScene* game = startGame(1);
        // The back key opens the pause view, which gets a second to settle before it is measured.
        harness->keyBack();
        harness->advance(1.0);
        resizeKeeping(game->getPauseView());
        ASSERT_TRUE(harness->tapNode("Btn_Pause_Cancel"));
        harness->advance(1.5);
        EXPECT_EQ(game->getPauseView(), nullptr);
    }
    {
        SCOPED_TRACE("mission and game over");
        restartFresh();
        d->setFrameSize(900, 1024);
        store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
        store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 8);
        store->setInt(savekey::kStepUpRecord, savekey::kGameCount, 1);
        GameScene* game = startGame(18);
        harness->advance(3.0);
        resizeKeeping(game->getMissionView());
        ASSERT_TRUE(harness->tapNode("BTN_CLOSE_MV"));
        harness->advance(1.0);
        EXPECT_EQ(game->getMissionView(), nullptr);
        d->setFrameSize(900, 1024);
        harness->step();
        // The step's count started at 1, so this plain game is the second of two and brings up the
        // game over view.
        pressOnce(game, 0);
        harness->advance(2.0);
        resizeKeeping(game->getGameOverView());
        ASSERT_TRUE(harness->tapNode("BTN_TITLE_GOV"));
        harness->advance(2.0);
        EXPECT_TRUE(onTitle());
    }
}
