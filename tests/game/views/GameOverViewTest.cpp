// SPDX-License-Identifier: MIT
#include "game/views/GameOverView.h"

#include "ViewFixture.h"
#include "engine/scene/Label.h"
#include "game/views/UnlockAnnouncement.h"
#include "tests/game/views/Ink.h"
#include "tests/support/FrameSizes.h"

using mk::Vec2;

namespace {

// Nothing is opened in SetUp, so each test seeds the store first and then calls open().
class GameOverViewTest : public ViewTest {
protected:
    void open() {
        view = GameOverView::create();
        owner->addChild(view, 20);
        view->setOnBack([this] { ++reports; });
    }
    // Points at the view from the latest open() only; a test that opens again removes the old view
    // or starts a new scene first.
    GameOverView* view = nullptr;
    int reports = 0;  // times the view reported
};

TEST_F(GameOverViewTest, TheBackButtonWakesAfterTheEntranceAndActsOnTouchDown) {
    // No review prompt in the way
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    open();
    Vec2 button = mk::Harness::centreOf(harness->find("BTN_TITLE_GOV"));
    // At 0.9 s the button is still asleep: the tap is neither reported nor let through to the
    // owner. The further 0.3 s brings the total to 1.2 s, when it answers.
    harness->advance(0.9);
    harness->tap(button);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(touchesBelow, 0);
    harness->advance(0.3);
    harness->touchDown(button);
    // Checked before the finger lifts, so the report can only come from the press itself.
    EXPECT_EQ(reports, 1);
    harness->touchUp(button);
    harness->step();
    EXPECT_EQ(harness->find("LAYER_BG_GOV"), nullptr);
}

TEST_F(GameOverViewTest, StepUpIsGrantedAfterTheThirdChallengeAndAnnounced) {
    // Two challenges sit just below the threshold and three reach it, so the passes expect 0 and 1
    // for the unlock, and 0 and 2 for the item.
    for (int challenges : {2, 3}) {
        SCOPED_TRACE(challenges);
        store->setInt(savekey::kStepUpRecord, savekey::kChallengeCount, challenges);
        // Both passes start from the same locked state with an empty release list, so whatever is
        // found afterwards was granted by this view.
        store->setInt(savekey::kStepUpRecord, savekey::kUnlocked, 0);
        store->setItemState(savekey::kItemStepUp, ItemState::Missing);
        store->releaseList.clear();
        open();
        harness->advance(1.2);
        const bool granted = challenges == 3;
        EXPECT_EQ(store->getInt(savekey::kStepUpRecord, savekey::kUnlocked), granted ? 1 : 0);
        EXPECT_EQ(store->getInt(savekey::kItemsRecord, savekey::kItemStepUp), granted ? 2 : 0);
        EXPECT_EQ(!store->releaseList.empty(), granted);
        view->removeFromParent();
        harness->step();
    }
}

// GAME OVER has art of its own, as CLEAR has its rays: a plaque that comes in with it, holds the
// whole heading, stays inside the phone's column and above the button, and under which the
// thin white heading stands out on the screen's dark red.
TEST_F(GameOverViewTest, TheHeadingSitsOnItsPlaqueAndStandsOut) {
    store->setInt(20, "「オートレバー10」", 2);
    mk::Director* d = mk::Director::getInstance();
    atEachFrameSize(*harness, {{390, 844}, {360, 800}}, [&](mk::Renderer& renderer, int w, int h) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        runOwnerScene();
        open();
        mk::Node* plate = harness->find("GameOver_Plate");
        auto* heading = dynamic_cast<mk::Label*>(harness->find("LABEL_CLEAR_GOV"));
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(heading, nullptr);
        harness->advance(0.5);
        EXPECT_EQ(plate->getDisplayedOpacity(), 0) << "it comes in with the heading";
        harness->advance(1.0);
        EXPECT_EQ(plate->getDisplayedOpacity(), 255);
        const mk::Rect art = plate->getWorldBoundingBox();
        const mk::Rect text = heading->getWorldBoundingBox();
        const mk::Rect button = harness->find("BTN_TITLE_GOV")->getWorldBoundingBox();
        // The column is 576 wide and centred, hence half of it, 288, is taken from the middle: a
        // visible width of 640 gives 32 to 608.
        const float columnLeft = d->getVisibleSize().width / 2 - 288;
        // Two opposite corners inside an upright rectangle put the whole heading inside it.
        EXPECT_TRUE(art.containsPoint(text.origin) &&
                    art.containsPoint(Vec2(text.maxX(), text.maxY())));
        EXPECT_GE(art.minX(), columnLeft);
        EXPECT_LE(art.maxX(), columnLeft + 576);
        EXPECT_LT(plate->getLocalZOrder(), heading->getLocalZOrder());
        EXPECT_LT(button.maxY(), text.minY());
        // Only the heading is hidden for the measurement, so the plaque stays in both frames and
        // counts as its surroundings.
        EXPECT_GE(ink::textContrast(*harness, renderer, heading), 7.0);
    });
}

}  // namespace
