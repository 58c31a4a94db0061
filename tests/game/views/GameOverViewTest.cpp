// SPDX-License-Identifier: MIT
#include "game/views/GameOverView.h"

#include "ViewFixture.h"
#include "game/views/UnlockAnnouncement.h"

using mk::Vec2;

namespace {

class GameOverViewTest : public ViewTest {
protected:
    void open() {
        view = GameOverView::create();
        owner->addChild(view, 20);
        view->setOnBack([this] { ++reports; });
    }
    GameOverView* view = nullptr;
    int reports = 0;  // times the view reported
};

TEST_F(GameOverViewTest, TheBackButtonWakesAfterTheEntranceAndActsOnTouchDown) {
    // No review prompt in the way
    store->setItemState(savekey::kItemLever10, ItemState::Announced);
    open();
    Vec2 button = mk::Harness::centreOf(harness->find("BTN_TITLE_GOV"));
    harness->advance(0.9);
    harness->tap(button);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(touchesBelow, 0);
    harness->advance(0.3);
    harness->touchDown(button);
    EXPECT_EQ(reports, 1);
    harness->touchUp(button);
    harness->step();
    EXPECT_EQ(harness->find("LAYER_BG_GOV"), nullptr);
}

TEST_F(GameOverViewTest, StepUpIsGrantedAfterTheThirdChallengeAndAnnounced) {
    for (int challenges : {2, 3}) {
        SCOPED_TRACE(challenges);
        store->setInt(savekey::kStepUpRecord, savekey::kChallengeCount, challenges);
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

}  // namespace
