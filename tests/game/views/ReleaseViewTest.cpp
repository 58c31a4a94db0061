// SPDX-License-Identifier: MIT
#include <functional>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "game/views/AnnouncementChain.h"
#include "game/views/ReleaseView.h"
#include "game/views/ReviewView.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/views/Ink.h"

namespace {

class ReleaseViewTest : public PlayTest {
protected:
    // A plain owner layer whose own listener counts what gets past the view.
    void SetUp() override {
        PlayTest::SetUp();
        runOwnerScene();
    }
    ReleaseView* open(int form) {
        ReleaseView* view = ReleaseView::create();
        owner->addChild(view, 30);
        view->createView(form);
        view->setCallback([this](int code) { codes.push_back(code); });
        return view;
    }
    std::vector<int> codes;
};

TEST_F(ReleaseViewTest, TheDelayedFormIsSilentAndBlocksTouchesUntilItsButtonWakes) {
    store->releaseList = {"「オートレバー∞」"};
    open(0);
    auto* name = dynamic_cast<mk::Label*>(harness->find("LABEL_Release_RV"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "「オートレバー∞」");
    EXPECT_EQ(ReleaseView::shownName("「1/2~512モード」"), "「1/2〜512モード」");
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
    EXPECT_TRUE(codes.empty());
    harness->advance(0.2);
    harness->touchDown(button);
    EXPECT_EQ(codes, std::vector<int>{7}) << "reports on touch-down";
    harness->touchUp(button);
    harness->tap(button);
    EXPECT_EQ(codes.size(), 1u);
    harness->advance(0.4);
    EXPECT_EQ(harness->find("BTN_CLOSE_RV"), nullptr);
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ReleaseViewTest, AnEmptyListShowsNothingBlocksNothingAndEndsTheChain) {
    store->releaseList.clear();
    open(1);
    harness->step();
    EXPECT_EQ(codes, std::vector<int>{7});
    EXPECT_EQ(owner->getChildrenCount(), 0);
    harness->tap(mk::Vec2(288, 512));
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_EQ(plays("Attention"), 0);
}

// The chain on a plain owner: one view at a time whatever asks for more, each pending item in
// turn, then the prompt, and one report of the end.
TEST_F(ReleaseViewTest, TheChainShowsOneViewAtATimeThenThePromptAndReportsItsEnd) {
    for (bool promptBlocked : {false, true}) {
        SCOPED_TRACE(promptBlocked);
        owner->removeAllChildren();
        store->releaseList.clear();
        store->setInt(20, "「オートレバー10」", 0);
        store->setInt(20, "「オートレバー5」", 1);
        store->setInt(20, "「オートターボ∞」", 1);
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
                n += dynamic_cast<ReleaseView*>(child) != nullptr;
            return n;
        };
        ASSERT_TRUE(chain.start(1));
        store->setInt(20, "「オートレバー∞」", 1);  // granted while the first view is up
        EXPECT_FALSE(chain.start(0));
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
TEST_F(ReleaseViewTest, TheScreenStaysDarkBetweenChainedAnnouncements) {
    auto renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
    harness->setRenderer(renderer.get());
    owner->addChild(mk::LayerColor::create(mk::Color4B(255, 255, 255, 255), 768, 1024), 0);
    store->setInt(20, "「オートレバー10」", 2);  // no prompt at the end
    store->setInt(20, "「オートレバー5」", 1);
    store->setInt(20, "「オートターボ∞」", 1);
    AnnouncementChain chain(owner, {});
    ASSERT_TRUE(chain.start(1));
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
        store->setInt(20, "「オートレバー10」", withReview ? 0 : 2);
        store->setInt(20, "「オートレバー5」", 1);  // granted while away
        GameScene* game = startGame(1);
        game->Root2_Show_ReleaseView();
        ASSERT_NE(game->getReleaseView(), nullptr);
        EXPECT_FALSE(store->getBool(19, "Androidバックボタン"));
        harness->advance(2.2);
        ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
        harness->advance(0.5);
        EXPECT_TRUE(store->releaseList.empty());
        if (withReview) {
            ASSERT_NE(game->getReviewView(), nullptr);
            EXPECT_FALSE(store->getBool(19, "Androidバックボタン"));
            game->getReviewView()->Btn_Review_No(game->getReviewView(),
                                                 mk::Button::TouchEventType::Ended);
            harness->advance(1.0);
            EXPECT_EQ(game->getReviewView(), nullptr);
        } else {
            EXPECT_EQ(game->getReviewView(), nullptr);
            EXPECT_TRUE(game->isReviewAllowed());
        }
        EXPECT_TRUE(store->getBool(19, "Androidバックボタン"));
        harness->keyBack();
        harness->step();
        EXPECT_NE(game->getPauseView(), nullptr);
    }
}

TEST_F(GameChainTest, AChainAfterSharingSkipsTheReviewPromptOnce) {
    store->setInt(20, "「オートレバー10」", 0);
    store->setInt(20, "「オートレバー5」", 1);
    GameScene* game = startGame(1);
    game->Root2_Twitter();
    game->Root2_Show_ReleaseView();
    harness->advance(2.2);
    ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
    harness->advance(0.5);
    EXPECT_EQ(game->getReviewView(), nullptr);
    EXPECT_TRUE(game->isReviewAllowed());
}

// Items earned outside the app while an announcement is already up (or has just closed and the
// chain is about to go on) join that chain: one announcement on screen at a time, each item
// shown once, and the back key back only when the last one has closed.
TEST_F(GameChainTest, AnotherPickUpDuringTheChainJoinsItInsteadOfStackingAView) {
    store->setInt(20, "「オートレバー10」", 2);
    store->setInt(20, "「オートレバー5」", 1);
    GameScene* game = startGame(1);
    game->Root2_Show_ReleaseView();
    std::function<int(const mk::Node*)> views = [&](const mk::Node* n) {
        int count = n->typeName() == "ReleaseView";
        for (const mk::Node* child : n->getChildren()) count += views(child);
        return count;
    };
    auto shown = [&] {
        auto* label = dynamic_cast<mk::Label*>(harness->find("LABEL_Release_RV"));
        return label ? label->getString() : std::string();
    };
    harness->advance(1.0);
    store->setInt(20, "「オートレバー10」", 1);  // back from the store while it is up
    game->Root2_Show_ReleaseView();
    EXPECT_EQ(views(harness->scene()), 1);
    harness->advance(1.2);
    EXPECT_EQ(shown(), "「オートレバー5」");
    std::vector<std::string> seen{shown()};
    ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
    harness->step();
    store->setInt(18, "1/2クリア回数", 1);  // and a ladder cleared, picked up in the gap
    game->Root2_Show_ReleaseView();
    while (views(harness->scene()) > 0 && harness->time() < 30) {
        harness->advance(0.35);
        EXPECT_LE(views(harness->scene()), 2) << "only the closing one may still fade";
        if (mk::Node* close = harness->find("BTN_CLOSE_RV");
            close && dynamic_cast<mk::Button*>(close)->isTouchEnabled()) {
            if (seen.back() != shown())
                seen.push_back(shown());
            EXPECT_FALSE(store->getBool(19, "Androidバックボタン"));
            harness->tapNode("BTN_CLOSE_RV");
        }
    }
    harness->advance(0.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"「オートレバー5」", "「オートレバー10」",
                                              "「STEP-UPモード」",
                                              "「1/2〜512モード」"}));  // as the banner shows it
    EXPECT_TRUE(store->releaseList.empty());
    EXPECT_TRUE(store->getBool(19, "Androidバックボタン"));
}

}  // namespace
