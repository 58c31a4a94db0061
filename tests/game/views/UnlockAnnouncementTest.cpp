// SPDX-License-Identifier: MIT
#include <functional>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "game/views/AnnouncementChain.h"
#include "game/views/ReviewPrompt.h"
#include "game/views/UnlockAnnouncement.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/views/Ink.h"
#include "tests/support/CounterKeys.h"

namespace {

class UnlockAnnouncementTest : public PlayTest {
protected:
    // A plain owner layer whose own listener counts what gets past the view.
    void SetUp() override {
        PlayTest::SetUp();
        runOwnerScene();
    }
    UnlockAnnouncement* open(UnlockAnnouncement::Entrance entrance) {
        UnlockAnnouncement* view = UnlockAnnouncement::create();
        owner->addChild(view, 30);
        view->createView(entrance);
        view->setOnClosed([this] { ++reports; });
        return view;
    }
    int reports = 0;  // times the view reported
};

TEST_F(UnlockAnnouncementTest, TheDelayedFormIsSilentAndBlocksTouchesUntilItsButtonWakes) {
    store->releaseList = {savekey::kItemLeverEndless};
    open(UnlockAnnouncement::Entrance::Delayed);
    auto* name = dynamic_cast<mk::Label*>(harness->find("LABEL_Release_RV"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "「オートレバー∞」");
    EXPECT_EQ(UnlockAnnouncement::shownName(savekey::kItemModes2To512), "「1/2〜512モード」");
    const mk::Vec2 button(288, 433);  // where the close button comes to rest
    harness->advance(1.1);
    EXPECT_EQ(plays("Attention"), 0);
    EXPECT_EQ(name->getDisplayedOpacity(), 0);
    harness->tap(button);
    EXPECT_EQ(touchesBelow, 0);
    harness->advance(0.2);
    EXPECT_EQ(plays("Attention"), 1);
    harness->advance(0.7);  // 2.0 s: not yet awake
    harness->tap(button);
    EXPECT_EQ(reports, 0);
    harness->advance(0.2);
    harness->touchDown(button);
    EXPECT_EQ(reports, 1) << "reports on touch-down";
    harness->touchUp(button);
    harness->tap(button);
    EXPECT_EQ(reports, 1);
    harness->advance(0.4);
    EXPECT_EQ(harness->find("BTN_CLOSE_RV"), nullptr);
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(UnlockAnnouncementTest, AnEmptyListShowsNothingBlocksNothingAndEndsTheChain) {
    store->releaseList.clear();
    open(UnlockAnnouncement::Entrance::Immediate);
    harness->step();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(owner->getChildrenCount(), 0);
    harness->tap(mk::Vec2(288, 512));
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_EQ(plays("Attention"), 0);
}

// The chain on a plain owner: one view at a time whatever asks for more, each pending item in
// turn, then the prompt, and one report of the end.
TEST_F(UnlockAnnouncementTest, TheChainShowsOneViewAtATimeThenThePromptAndReportsItsEnd) {
    for (bool promptBlocked : {false, true}) {
        SCOPED_TRACE(promptBlocked);
        owner->removeAllChildren();
        store->releaseList.clear();
        store->setItemState(savekey::kItemLever10, ItemState::Missing);
        store->setItemState(savekey::kItemLever5, ItemState::Earned);
        store->setItemState(savekey::kItemTurboEndless, ItemState::Earned);
        int ended = 0;
        AnnouncementChain chain(owner, {.announcementZ = 30,
                                        .dimZ = 9,
                                        .promptZ = 10,
                                        .holdsBackKey = false,
                                        .promptBlocked = [&] { return promptBlocked; },
                                        .onEnded = [&] { ++ended; }});
        auto views = [this] {
            int n = 0;
            for (mk::Node* child : owner->getChildren())
                n += dynamic_cast<UnlockAnnouncement*>(child) != nullptr;
            return n;
        };
        ASSERT_TRUE(chain.start(AnnouncementChain::Entrance::Immediate));
        // Granted while the first view is up
        store->setItemState(savekey::kItemLeverEndless, ItemState::Earned);
        EXPECT_FALSE(chain.start(AnnouncementChain::Entrance::Delayed));
        EXPECT_EQ(views(), 1);
        EXPECT_EQ(store->releaseList.size(), 3u) << "the new item joins the end of the queue";
        std::vector<std::string> shown;
        while (chain.announcement()) {
            harness->advance(1.0);
            shown.push_back(
                dynamic_cast<mk::Label*>(harness->find("LABEL_Release_RV"))->getString());
            ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
            harness->advance(0.35);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"「オートレバー5」", "「オートターボ∞」",
                                                   "「オートレバー∞」"}));
        EXPECT_TRUE(store->releaseList.empty());
        if (!promptBlocked) {
            ASSERT_NE(chain.prompt(), nullptr);
            EXPECT_EQ(ended, 0);
            chain.prompt()->Btn_Review_No(chain.prompt(), mk::Button::TouchEventType::Ended);
            harness->advance(1.0);
        }
        EXPECT_EQ(chain.prompt(), nullptr);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(chain.isRunning());
    }
}

// From one announcement of a chain to the next the screen stays as dark as under either: the
// gap between them does not flash the owner's screen up. Measured on a white owner, in a
// corner away from the banner, over every frame from the first close to the second view.
TEST_F(UnlockAnnouncementTest, TheScreenStaysDarkBetweenChainedAnnouncements) {
    auto renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
    harness->setRenderer(renderer.get());
    owner->addChild(mk::LayerColor::create(mk::Color4B(255, 255, 255, 255), 768, 1024), 0);
    store->setItemState(savekey::kItemLever10, ItemState::Announced);  // no prompt at the end
    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    store->setItemState(savekey::kItemTurboEndless, ItemState::Earned);
    AnnouncementChain chain(owner, {});
    ASSERT_TRUE(chain.start(AnnouncementChain::Entrance::Immediate));
    harness->advance(1.0);
    auto corner = [&] { return ink::luminance(ink::frame(*harness, *renderer).pixel(8, 1015)); };
    const double dark = corner();
    EXPECT_LT(dark, 0.1);
    ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
    double brightest = 0;
    for (int f = 0; f < 30; ++f) brightest = std::max(brightest, corner());
    EXPECT_LT(brightest, dark + 0.01);
    EXPECT_NE(chain.announcement(), nullptr);

    harness->advance(1.0);
    ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));  // the last one: now the screen clears
    harness->advance(1.0);
    EXPECT_GT(corner(), 0.9);
    harness->setRenderer(nullptr);
}

class GameChainTest : public PlayTest {};

TEST_F(GameChainTest, TheBackKeyWorksAgainWhenTheChainEnds) {
    for (bool withReview : {false, true}) {
        SCOPED_TRACE(withReview);
        restartFresh();
        store->setInt(savekey::kItemsRecord, savekey::kItemLever10, withReview ? 0 : 2);
        store->setItemState(savekey::kItemLever5, ItemState::Earned);  // granted while away
        GameScene* game = startGame(1);
        game->announcePending();
        ASSERT_NE(game->getUnlockAnnouncement(), nullptr);
        EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
        harness->advance(2.2);
        ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
        harness->advance(0.5);
        EXPECT_TRUE(store->releaseList.empty());
        if (withReview) {
            ASSERT_NE(game->getReviewPrompt(), nullptr);
            EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
            game->getReviewPrompt()->Btn_Review_No(game->getReviewPrompt(),
                                                   mk::Button::TouchEventType::Ended);
            harness->advance(1.0);
            EXPECT_EQ(game->getReviewPrompt(), nullptr);
        } else {
            EXPECT_EQ(game->getReviewPrompt(), nullptr);
            EXPECT_TRUE(game->isReviewAllowed());
        }
        EXPECT_TRUE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
        harness->keyBack();
        harness->step();
        EXPECT_NE(game->getPauseView(), nullptr);
    }
}

TEST_F(GameChainTest, AChainAfterSharingSkipsTheReviewPromptOnce) {
    store->setItemState(savekey::kItemLever10, ItemState::Missing);
    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    GameScene* game = startGame(1);
    game->noReviewAfterPost();
    game->announcePending();
    harness->advance(2.2);
    ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
    harness->advance(0.5);
    EXPECT_EQ(game->getReviewPrompt(), nullptr);
    EXPECT_TRUE(game->isReviewAllowed());
}

// Items earned outside the app while an announcement is already up (or has just closed and the
// chain is about to go on) join that chain: one announcement on screen at a time, each item
// shown once, and the back key back only when the last one has closed.
TEST_F(GameChainTest, AnotherPickUpDuringTheChainJoinsItInsteadOfStackingAView) {
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    GameScene* game = startGame(1);
    game->announcePending();
    std::function<int(const mk::Node*)> views = [&](const mk::Node* n) {
        int count = n->typeName() == "UnlockAnnouncement";
        for (const mk::Node* child : n->getChildren()) count += views(child);
        return count;
    };
    auto shown = [&] {
        auto* label = dynamic_cast<mk::Label*>(harness->find("LABEL_Release_RV"));
        return label ? label->getString() : std::string();
    };
    harness->advance(1.0);
    // Back from the store while it is up
    store->setItemState(savekey::kItemLever10, ItemState::Earned);
    game->announcePending();
    EXPECT_EQ(views(harness->scene()), 1);
    harness->advance(1.2);
    EXPECT_EQ(shown(), "「オートレバー5」");
    std::vector<std::string> seen{shown()};
    ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
    harness->step();
    // And a ladder cleared, picked up in the gap
    store->setInt(savekey::kStepUpRecord, ladderClearKey(), 1);
    game->announcePending();
    while (views(harness->scene()) > 0 && harness->time() < 30) {
        harness->advance(0.35);
        EXPECT_LE(views(harness->scene()), 2) << "only the closing one may still fade";
        if (mk::Node* close = harness->find("BTN_CLOSE_RV");
            close && dynamic_cast<mk::Button*>(close)->isTouchEnabled()) {
            if (seen.back() != shown())
                seen.push_back(shown());
            EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
            harness->tapNode("BTN_CLOSE_RV");
        }
    }
    harness->advance(0.5);
    // As the banners show them.
    EXPECT_EQ(seen, (std::vector<std::string>{"「オートレバー5」", "「オートレバー10」",
                                              "「STEP-UPモード」", "「1/2〜512モード」"}));
    EXPECT_TRUE(store->releaseList.empty());
    EXPECT_TRUE(store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled));
}

}  // namespace

namespace {

// Back from the background with an item granted while away, just as the freeze's result or the
// game over is about to run its own check: the scene's chain announces the item, and the view's
// check finds that announcement up and leaves the item to it. One view, one "Attention".
TEST_F(GameChainTest, AnItemPickedUpDuringTheFreezeOrTheGameOverIsAnnouncedOnce) {
    std::function<int(const mk::Node*)> views = [&](const mk::Node* n) {
        int count = n->typeName() == "UnlockAnnouncement";
        for (const mk::Node* child : n->getChildren()) count += views(child);
        return count;
    };
    for (bool gameOver : {false, true}) {
        SCOPED_TRACE(gameOver ? "game over" : "freeze");
        restartFresh();
        store->setItemState(savekey::kItemLever10, ItemState::Announced);  // no review prompt
        store->setLeverSetting(LeverSetting::OneGame);
        GameScene* game = nullptr;
        if (gameOver) {
            // Step 8 allows two games: the second plain game fails the step.
            store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 1);
            store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 8);
            store->setInt(savekey::kStepUpRecord, savekey::kGameCount, 1);
            game = startGame(18);
            harness->advance(3.0);
            ASSERT_TRUE(harness->tapNode("BTN_CLOSE_MV"));
            harness->advance(1.0);
            fixTable(game, 0);
        } else {
            game = startGame(1);
            fixTable(game, 2);
        }
        harness->touchDown(lever());
        harness->step();
        release();
        harness->advance(gameOver ? 0.3 : 2.6);  // the presentation, or the game over's entrance
        ASSERT_TRUE(gameOver ? game->getGameOverView() != nullptr
                             : game->getFreezeView() != nullptr);
        store->setItemState(savekey::kItemLever5, ItemState::Earned);  // granted while away
        const int attentionBefore = plays("Attention");
        game->announcePending();
        int most = 0;
        int closed = 0;
        for (int i = 0; i < 120 && harness->time() < 60; ++i) {
            harness->advance(0.25);
            most = std::max(most, views(harness->scene()));
            if (auto* close = dynamic_cast<mk::Button*>(harness->find("BTN_CLOSE_RV"));
                close && close->isTouchEnabled()) {
                harness->tapNode("BTN_CLOSE_RV");
                ++closed;
            } else if (!gameOver && game->getFreezeView()) {
                harness->tap(mk::Vec2(288, 512));  // through the presentation
            }
        }
        EXPECT_EQ(most, 1);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(plays("Attention") - attentionBefore, 1);
        EXPECT_EQ(store->itemState(savekey::kItemLever5), ItemState::Announced);
        EXPECT_TRUE(store->releaseList.empty());
    }
}

}  // namespace
