// SPDX-License-Identifier: MIT
#include "game/views/MissionView.h"

#include "ViewFixture.h"
#include "engine/scene/Label.h"

using mk::Vec2;

namespace {

class MissionViewTest : public ViewTest {
protected:
    MissionView* open(MissionView::Entrance entrance) {
        view = MissionView::create();
        owner->addChild(view, 30);
        view->createView(entrance);
        view->setOnClosed([this] { ++reports; });
        return view;
    }
    MissionView* view = nullptr;
    int reports = 0;  // times the view reported
};

TEST_F(MissionViewTest, TextRepeatsTheStepsNumberInBothPlaces) {
    EXPECT_EQ(MissionView::missionText(0), "1/512を512Ｇ以内に引くのです");
    EXPECT_EQ(MissionView::missionText(8), "1/2を2Ｇ以内に引くのです");
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 3);
    open(MissionView::Entrance::Plain);
    auto* label = dynamic_cast<mk::Label*>(harness->find("LABEL_MISSION_MV"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "1/64を64Ｇ以内に引くのです");
}

// The OK button wakes at 1.3 s in the plain form and 1.0 s in the animated form; before that a
// touch on it reports nothing and reaches nothing below; after it the touch-down reports once.
TEST_F(MissionViewTest, OkActsOnTouchDownOnlyOnceItIsActive) {
    struct Case {
        MissionView::Entrance entrance;
        double activeAt;
    };
    for (Case c :
         {Case{MissionView::Entrance::Plain, 1.3}, Case{MissionView::Entrance::Animated, 1.0}}) {
        SCOPED_TRACE(c.entrance == MissionView::Entrance::Plain ? "plain" : "animated");
        reports = 0;
        touchesBelow = 0;
        open(c.entrance);
        Vec2 ok = mk::Harness::centreOf(harness->find("BTN_CLOSE_MV"));

        harness->advance(c.activeAt - 0.1);
        harness->tap(ok);
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(touchesBelow, 0);

        harness->advance(0.2);
        harness->touchDown(ok);
        EXPECT_EQ(reports, 1);  // at the moment the finger goes down
        harness->touchUp(ok);
        harness->tap(ok);
        EXPECT_EQ(reports, 1);
        harness->advance(0.2);
        EXPECT_EQ(harness->find("BTN_CLOSE_MV"), nullptr);
        EXPECT_EQ(touchesBelow, 0);
    }
}

// Closing, the banner shrinks about its own centre, the middle of the screen.
TEST_F(MissionViewTest, BannerClosesTowardsItsCentre) {
    open(MissionView::Entrance::Animated);
    harness->advance(1.1);
    mk::Node* banner = harness->find("BG_MV");
    const mk::Rect open = banner->getWorldBoundingBox();
    harness->touchDown(mk::Harness::centreOf(harness->find("BTN_CLOSE_MV")));
    harness->step();
    harness->step();
    const mk::Rect closing = banner->getWorldBoundingBox();
    EXPECT_LT(closing.size.width, open.size.width * 0.9f);
    EXPECT_NEAR(closing.midX(), open.midX(), 1.0f);
    EXPECT_NEAR(closing.midY(), open.midY(), 1.0f);
}

TEST_F(MissionViewTest, OnlyThePlainFormDarkensTheScreen) {
    open(MissionView::Entrance::Animated);
    harness->advance(1.5);
    // The animated form relies on its owner's black sheet; its own screen layer stays clear.
    auto* screenLayer = view->getChildren().front();
    EXPECT_EQ(screenLayer->getOpacity(), 0);
    view->removeFromParent();
    open(MissionView::Entrance::Plain);
    harness->advance(1.5);
    EXPECT_EQ(view->getChildren().front()->getOpacity(), 204);
}

}  // namespace
