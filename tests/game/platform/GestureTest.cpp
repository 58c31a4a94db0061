// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"
#include "game/platform/EventListenerGesture.h"

using mk::Vec2;

namespace {

// A 100 x 100 sprite centred at (300, 400), drawn at half scale as the game's pictures are,
// with a gesture listener on it (0.5 s long tap, 40 point swipe, as the game scene uses it).
// Every reported gesture lands in `log`.
class GestureTest : public ::testing::Test {
protected:
    // Builds the scene, hooks the listener to the sprite and runs one frame before any test
    // touches the screen. With its content size unscaled, the sprite spans x 250 to 350 and y 350
    // to 450.
    void SetUp() override {
        harness = std::make_unique<mk::Harness>();
        mk::Scene* scene = mk::Scene::create();
        auto* layer = mk::Layer::create();
        scene->addChild(layer);
        sprite = mk::Sprite::create();
        // Gives the sprite its 100 x 100 content size without loading a picture.
        sprite->setTextureRect(mk::Rect(0, 0, 100, 100));
        sprite->setPosition(300, 400);
        sprite->setScale(0.5f);
        layer->addChild(sprite);
        gesture = EventListenerGesture::create();
        gesture->setLongTapThreshouldSeconds(0.5f);
        gesture->setSwipeThreshouldDistance(40);
        gesture->setTargetSprite(sprite);
        gesture->onTap = [this](Vec2 d) {
            // The casts drop the fraction, so the log holds whole numbers and can be compared as
            // text.
            log.push_back("tap " + std::to_string(int(d.x)) + "," + std::to_string(int(d.y)));
        };
        gesture->onLongTapBegan = [this](Vec2) {
            log.push_back("long");
            // Harness time, which also includes the frame run in SetUp before the touch.
            longAt = harness->time();
        };
        gesture->onLongTapEnded = [this](Vec2) { log.push_back("longEnd"); };
        gesture->onSwipe = [this](SwipeDirection d) {
            log.push_back("swipe " + std::to_string(static_cast<int>(d)));
        };
        mk::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            gesture, sprite);
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
        // The timer count with no finger down. Tests compare against it to see that the hold timer
        // of a finished gesture is gone.
        baselineTimers = timers();
    }

    static int timers() { return mk::Director::getInstance()->getScheduler()->timerCount(); }

    std::unique_ptr<mk::Harness> harness;
    mk::Sprite* sprite = nullptr;
    EventListenerGesture* gesture = nullptr;
    std::vector<std::string> log;
    // Stays -1 until a long tap has been reported.
    double longAt = -1;
    int baselineTimers = 0;
};

using Log = std::vector<std::string>;

// The log shows directions as numbers: 1 is up (y grows), 2 down, 3 left, 4 right. Each axis is
// cut to a whole number first, then the longer one decides, and it must exceed 40. For (10, -42)
// that is 42 against 10, so the swipe is vertical and goes down.
TEST_F(GestureTest, MovesBecomeSwipesOnlyPastTheTruncatedThreshold) {
    struct Case {
        float dx, dy;
        Log expected;
    } cases[] = {
        {40.9f, 0, {"tap 0,0"}},  // truncated to 40, not more than 40
        {41, 0, {"swipe 4"}},    {-41, 0, {"swipe 3"}},
        {0, 41, {"swipe 1"}},    {0, -40.9f, {"tap 0,0"}},
        {0, -41, {"swipe 2"}},   {41, 41, {"swipe 4"}},         // an exact diagonal is horizontal
        {-41, -41, {"swipe 3"}}, {-41.5f, 41.9f, {"swipe 3"}},  // 41 against 41 after truncation
        {10, -42, {"swipe 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        log.clear();
        harness->touchDown({300, 400});
        harness->step();
        harness->touchMove({300 + c.dx, 400 + c.dy});
        harness->step();
        // Lifting where the last move ended makes the final delta zero, which is why the short
        // moves log "tap 0,0" and not the distance travelled.
        harness->touchUp({300 + c.dx, 400 + c.dy});
        harness->step();
        EXPECT_EQ(log, c.expected);
        // Checked after every case, so a timer left behind by one gesture cannot hide among later
        // ones.
        EXPECT_EQ(timers(), baselineTimers);
    }
}

TEST_F(GestureTest, TapReportsTheLastMovementDelta) {
    harness->touchDown({300, 400});
    harness->touchMove({305, 402});
    harness->step();
    harness->touchUp({308, 406});
    // Measured from the last move, not from where the touch began: 308 - 305 = 3 and 406 - 402 =
    // 4, where the whole way would be 8,6. The earlier move of 5 points is far below the swipe
    // distance and leaves the gesture a tap.
    EXPECT_EQ(log, Log{"tap 3,4"});
}

TEST_F(GestureTest, LongTapBeginsAtTheFirstTickPastTheThresholdAndEndsWithoutATap) {
    harness->touchDown({300, 400});
    while (harness->time() < 0.6) harness->step();
    ASSERT_EQ(log, Log{"long"});
    // Checked every 0.05 s: reported within one check of the threshold, never before it.
    EXPECT_GT(longAt, 0.5);
    // The clock was already running when the finger came down, one frame after the start. The
    // added frame leaves room for that on top of the 0.05 s check interval.
    EXPECT_LE(longAt, 0.5 + 0.05 + mk::Harness::kFrameSeconds);
    EXPECT_EQ(timers(), baselineTimers) << "the hold timer stops after the long tap";
    harness->touchMove({400, 400});  // no swipe once a long tap was reported
    harness->touchUp({400, 400});
    // Lifting after a long tap reports its end in place of a tap.
    EXPECT_EQ(log, (Log{"long", "longEnd"}));
}

TEST_F(GestureTest, NothingFollowsASwipe) {
    harness->touchDown({300, 400});
    // 60 points up passes the threshold and reports the swipe. The two moves after it are also
    // longer than 40 points, to the right and down, and must stay silent.
    harness->touchMove({300, 460});
    harness->touchMove({400, 460});
    harness->touchMove({300, 300});
    // Twice the long tap time with the finger still down: the swipe must have stopped the hold
    // timer, or "long" would appear here.
    harness->advance(1.0);
    harness->touchUp({300, 300});
    harness->step();
    EXPECT_EQ(log, Log{"swipe 1"});
    EXPECT_EQ(timers(), baselineTimers);
}

TEST_F(GestureTest, OneFingerAtATime) {
    harness->touchDown({300, 400}, 0);
    harness->touchDown({310, 400}, 1);
    // This finger goes 100 points down, which would log "swipe 2" if the listener followed it.
    harness->touchMove({310, 300}, 1);
    harness->touchUp({310, 300}, 1);
    EXPECT_TRUE(log.empty()) << "the second finger is not claimed";
    // The first finger's gesture survives the other one untouched and still ends as a tap with no
    // movement.
    harness->touchUp({300, 400}, 0);
    EXPECT_EQ(log, Log{"tap 0,0"});
}

// The edges themselves do not count: x = 250 is refused and 250.5 accepted. The half-scale picture
// only spans 275 to 325 by 375 to 425, so (340, 440) shows that the content size decides, not what
// is drawn.
TEST_F(GestureTest, OnlyTouchesBeginningStrictlyInsideTheUnscaledBoxAreClaimed) {
    struct Case {
        Vec2 p;
        bool claimed;
    } cases[] =
        {
            {{250, 400}, false}, {{250.5f, 400}, true}, {{349.5f, 449.5f}, true},
            {{350, 400}, false}, {{300, 350}, false},   {{300, 450}, false},
            {{340, 440}, true},  // outside the half-scale picture, inside its content size
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        log.clear();
        harness->touchDown(c.p);
        harness->touchUp(c.p);
        // A claimed touch that does not move ends as one tap, so the size of the log tells whether
        // it was claimed.
        EXPECT_EQ(log.size(), c.claimed ? 1u : 0u);
    }
    // Beginning outside and sliding over the sprite stays unclaimed.
    log.clear();
    harness->touchDown({200, 400});
    harness->touchMove({300, 400});
    harness->touchMove({300, 300});
    harness->touchUp({300, 300});
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, CancellationReportsNothingAndFreesTheListener) {
    harness->touchDown({300, 400});
    harness->advance(0.3);
    harness->touchCancel();
    // 0.3 s before the cancel and 0.5 s after it make 0.8 s, beyond the long tap time. A hold
    // timer that survived the cancel would have reported by now.
    harness->advance(0.5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(timers(), baselineTimers);
    // A full gesture right after the cancel shows that the listener no longer waits for the old
    // finger.
    harness->tap({300, 400});
    EXPECT_EQ(log, Log{"tap 0,0"});
}

TEST(GestureSettings, ThresholdsRefuseNonPositiveValuesAndCopiesKeepCallbacksNotTarget) {
    // No fixture here, so the test brings its own harness for the engine objects it creates.
    mk::Harness harness;
    auto* g = EventListenerGesture::create();
    // No target sprite has been set at this point, so a listener counts as available without one.
    EXPECT_TRUE(g->checkAvailable());
    EXPECT_FLOAT_EQ(g->getLongTapThreshouldSeconds(), 0.1f);
    EXPECT_FLOAT_EQ(g->getSwipeThreshouldDistance(), 10.0f);
    // Zero and negative values are refused by returning false, and the next check shows that the
    // earlier value stays in force.
    for (float bad : {0.0f, -1.0f}) {
        EXPECT_FALSE(g->setLongTapThreshouldSeconds(bad));
        EXPECT_FALSE(g->setSwipeThreshouldDistance(bad));
    }
    EXPECT_FLOAT_EQ(g->getLongTapThreshouldSeconds(), 0.1f);
    EXPECT_TRUE(g->setLongTapThreshouldSeconds(0.5f));
    EXPECT_TRUE(g->setSwipeThreshouldDistance(50));

    int swipes = 0;
    g->onSwipe = [&](SwipeDirection) { ++swipes; };
    g->setTargetSprite(mk::Sprite::create());
    EventListenerGesture* copy = g->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, g);
    EXPECT_TRUE(copy->checkAvailable());
    EXPECT_FLOAT_EQ(copy->getLongTapThreshouldSeconds(), 0.5f);
    EXPECT_FLOAT_EQ(copy->getSwipeThreshouldDistance(), 50.0f);
    // A clone starts without a target, so whoever uses it must set one.
    EXPECT_EQ(copy->getTargetSprite(), nullptr);
    ASSERT_TRUE(copy->onSwipe);
    // Called by hand, with no touch involved. The copied callback still refers to the same
    // counter, so `swipes` goes up.
    copy->onSwipe(SwipeDirection::Up);
    EXPECT_EQ(swipes, 1);
}

}  // namespace
