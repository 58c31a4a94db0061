#include "engine/scene/Label.h"
#include "game/views/AnnouncementChain.h"
#include "game/views/ReleaseView.h"
#include "game/views/ReviewView.h"
#include "tests/game/play/PlayFixture.h"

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

}  // namespace
