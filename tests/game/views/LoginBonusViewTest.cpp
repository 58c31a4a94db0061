// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "game/views/LoginBonusView.h"
#include "tests/game/scenes/TitleFixture.h"

// The login view alone over a plain owner layer that counts what gets past it.
class LoginBonusViewTest : public TitleTest {
protected:
    // The base SetUp comes first because the harness is needed here. The view gets its callback
    // and its parent before the scene starts, so no report can be missed, and the single step puts
    // everything in place for the first touch.
    void SetUp() override {
        TitleTest::SetUp();
        mk::Scene* scene = makeOwnerScene();
        view = LoginBonusView::create();
        view->setOnTaken([this] { ++reports; });
        owner->addChild(view, 10);
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
    }

    // Takes the node found by its type name, which is what the static_cast relies on.
    mk::Button* takeButton() const {
        return static_cast<mk::Button*>(findTypeBelow(view, "Button"));
    }
    int opacityOf(const std::string& name) const { return harness->find(name)->getOpacity(); }

    LoginBonusView* view = nullptr;
    int reports = 0;  // times the view reported
};

TEST_F(LoginBonusViewTest, EntranceRevealsThePartsOnTime) {
    EXPECT_EQ(harness->find("BG_LV")->getScaleX(), 0.0f);
    for (const char* name : {"Label1_LV", "Label2_LV", "text_LV", "text_LV2"})
        EXPECT_EQ(opacityOf(name), 0) << name;
    harness->advance(1.15);
    EXPECT_EQ(harness->find("BG_LV")->getScaleX(), 0.0f) << "nothing moves before 1.2 s";
    // advance() takes a duration, so subtracting the current time stops the clock at 1.5 s
    // whatever has already elapsed, the step in SetUp included.
    harness->advance(1.5 - harness->time());
    EXPECT_GT(harness->find("BG_LV")->getScaleX(), 0.0f);
    harness->advance(2.6 - harness->time());
    EXPECT_FLOAT_EQ(harness->find("BG_LV")->getScaleX(), 1.0f);
    EXPECT_EQ(opacityOf("BG_LV"), 178);
    EXPECT_EQ(opacityOf("Label1_LV"), 178);
    EXPECT_EQ(opacityOf("text_LV"), 255);
    EXPECT_EQ(takeButton()->getOpacity(), 255);
    EXPECT_NEAR(harness->find("Label1_LV")->getPositionY(), 632, 0.5);
    EXPECT_NEAR(harness->find("Label2_LV")->getPositionY(), 600, 0.5);
}

TEST_F(LoginBonusViewTest, TakeButtonWaitsForTheEntranceThenReportsOnceOnTouchDown) {
    // Read once and used for every touch, so the test relies on the button keeping its place
    // during the entrance.
    const mk::Vec2 take = centre(takeButton());
    harness->advance(2.2);
    harness->tap(take);
    harness->step();
    EXPECT_EQ(reports, 0) << "still disabled before 2.3 s";

    // Moves from 2.2 s to about 2.4 s, just past the moment the button wakes.
    harness->advance(0.2);
    harness->touchDown(take);
    EXPECT_EQ(reports, 1) << "reports on touch down, before the release";
    harness->touchUp(take);
    harness->tap(take);
    harness->step();
    EXPECT_EQ(reports, 1);

    harness->advance(0.35);
    EXPECT_EQ(findType("LoginBonusView"), nullptr) << "removed itself 0.3 s after the take";
}

TEST_F(LoginBonusViewTest, SwallowsEveryTouchWhileItIsUp) {
    // One tap falls during the entrance and one after it, since the view must block touches in
    // both states.
    harness->tap(mk::Vec2(20, 20));
    harness->advance(3.0);
    harness->tap(mk::Vec2(20, 1000));
    harness->step();
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(reports, 0);
}
