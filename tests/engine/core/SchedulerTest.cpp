// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <limits>

#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/support/OneNodeScene.h"

using namespace mk;

namespace {

using SchedulerTest = OneNodeSceneTest;

}  // namespace

TEST_F(SchedulerTest, SubFrameIntervalsCatchUpWithoutDrift) {
    struct Case {
        float interval;
        double seconds;
        int expected;
    };
    // A 22.2 ms frame holds two 10 ms calls and leaves 2.2 ms over. That rest must carry on to the
    // next frame to reach 100 calls a second, and the 45 s case would expose a small error adding
    // up.
    for (const Case& c :
         {Case{0.01f, 1, 100}, Case{0.01f, 45, 4500}, Case{0.03f, 3, 100}, Case{0.5f, 1, 2}}) {
        SCOPED_TRACE(c.interval);
        int fired = 0;
        node->schedule([&](float) { ++fired; }, c.interval, "t");
        h.advance(c.seconds);
        // The callback refers to this round's counter, so the timer must be gone before the round
        // ends.
        node->unschedule("t");
        EXPECT_EQ(fired, c.expected);
    }
}

TEST_F(SchedulerTest, UnscheduleInsideATickStopsTheCatchUpAtOnce) {
    int fired = 0;
    // 0.002 s: 11 calls are due in the first frame; the fifth one stops the timer.
    node->schedule(
        [&](float) {
            if (++fired == 5)
                node->unschedule("fast");
        },
        0.002f, "fast");
    h.step();
    EXPECT_EQ(fired, 5);
    EXPECT_FALSE(node->isScheduled("fast"));
    h.advance(0.5);
    EXPECT_EQ(fired, 5);
}

TEST_F(SchedulerTest, OneShotWithDelayZeroFiresOnTheNextFrame) {
    std::vector<std::uint64_t> firedIn;
    node->scheduleOnce([&](float) { firedIn.push_back(h.frames()); }, 0, "once");
    EXPECT_TRUE(firedIn.empty());
    h.step();
    ASSERT_EQ(firedIn, std::vector<std::uint64_t>{1});
    // Scheduled from inside a timer: not in the same update, but the next.
    node->scheduleOnce(
        [&](float) {
            node->scheduleOnce([&](float) { firedIn.push_back(h.frames()); }, 0, "inner");
        },
        0, "outer");
    // The outer timer fires in frame 2 and the inner one in frame 3, which gives the 1 and 3
    // expected below.
    h.step();
    h.step();
    EXPECT_EQ(firedIn, (std::vector<std::uint64_t>{1, 3}));
    h.advance(1);
    EXPECT_EQ(firedIn.size(), 2u);
    EXPECT_FALSE(node->isScheduled("inner"));
}

TEST_F(SchedulerTest, OneShotDelayIsExactToTheFrame) {
    std::uint64_t firedIn = 0;
    node->scheduleOnce([&](float) { firedIn = h.frames(); }, 2.5f, "freeze");
    h.advance(3);
    EXPECT_EQ(firedIn, 113u);  // 2.5 s = 112.5 frames
}

TEST_F(SchedulerTest, StoppedAnimationFiresNothingAndResumesAfterStart) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.01f, "t");
    Director::getInstance()->stopAnimation();
    h.advance(1);
    EXPECT_EQ(fired, 0);
    Director::getInstance()->startAnimation();
    // Time spent stopped is not made up for: this second gives 100 calls, not 200.
    h.advance(1);
    EXPECT_EQ(fired, 100);
}

TEST_F(SchedulerTest, TimersPauseWithTheirNode) {
    int fired = 0;
    Node* loose = Node::create();
    // Keeps the node alive while it has no parent, both before it is added and after it is
    // removed. The release at the end balances it.
    loose->retain();
    loose->schedule([&](float) { ++fired; }, 0.1f, "t");
    h.advance(1);
    EXPECT_EQ(fired, 0);  // not in the running scene
    scene->addChild(loose);
    // The second spent outside the scene is not caught up, so ten calls come, not twenty.
    h.advance(1);
    EXPECT_EQ(fired, 10);
    loose->pause();
    h.advance(1);
    EXPECT_EQ(fired, 10);
    loose->resume();
    h.advance(0.5);
    EXPECT_EQ(fired, 15);
    loose->removeFromParent();
    h.advance(1);
    EXPECT_EQ(fired, 15);  // removal cleans up its timers
    EXPECT_FALSE(loose->isScheduled("t"));
    loose->release();
}

TEST_F(SchedulerTest, RepeatCountAndDelay) {
    std::vector<std::uint64_t> firedIn;
    // The count of 2 is for repeats after the first call. At 45 frames a second, 0.2 s is frame 9,
    // 0.3 s is 13.5 and so rounds up to 14, and 0.4 s is 18.
    node->schedule([&](float) { firedIn.push_back(h.frames()); }, 0.1f, 2, 0.2f, "r");
    h.advance(2);
    // After 0.2 s (frame 9), then 0.3 s (frame 14) and 0.4 s (frame 18): three calls in all.
    EXPECT_EQ(firedIn, (std::vector<std::uint64_t>{9, 14, 18}));
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesTheTimer) {
    int a = 0, b = 0;
    node->schedule([&](float) { ++a; }, 0.1f, "k");
    // The second call replaces both the callback and the interval, so one second gives two calls
    // of b and none of a.
    node->schedule([&](float) { ++b; }, 0.5f, "k");
    h.advance(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
}

// What a runner may sleep through: nothing while anything moves, the next timer otherwise.
TEST_F(SchedulerTest, AStillSceneTellsHowLongNothingChanges) {
    Director* d = Director::getInstance();
    h.advance(0.1);  // the scene has settled in
    const double never = std::numeric_limits<double>::infinity();
    EXPECT_EQ(d->secondsUntilWork(), never);

    node->scheduleOnce([](float) {}, 2.0f, "later");
    h.advance(0.5);
    EXPECT_NEAR(d->secondsUntilWork(), 1.5, Harness::kFrameSeconds);
    node->schedule([](float) {}, 0.3f, "every");
    EXPECT_NEAR(d->secondsUntilWork(), 0.3, 1e-3);
    node->unscheduleAllCallbacks();

    // An every-frame timer keeps the loop awake unless it says when it has work.
    bool pending = false;
    d->getScheduler()->schedule([](float) {}, nullptr, 0, false, "poll");
    EXPECT_EQ(d->secondsUntilWork(), 0);
    d->getScheduler()->setWakeHint("poll", nullptr, [&pending] { return pending ? 0.4 : -1; });
    EXPECT_EQ(d->secondsUntilWork(), never);
    pending = true;
    EXPECT_NEAR(d->secondsUntilWork(), 0.4, 1e-9);
    d->getScheduler()->unschedule("poll", nullptr);

    // A running action needs every frame, until it ends.
    node->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    EXPECT_EQ(d->secondsUntilWork(), 0);
    h.advance(0.6);
    EXPECT_EQ(d->secondsUntilWork(), never);

    // Sound that is followed frame by frame (a fade) keeps it awake while it says it is busy.
    bool fading = true;
    const int listener = AudioEngine::addFrameListener([](double) {}, [&fading] { return fading; });
    EXPECT_EQ(d->secondsUntilWork(), 0);
    fading = false;
    EXPECT_EQ(d->secondsUntilWork(), never);
    AudioEngine::removeFrameListener(listener);

    // What arrives between frames (a sound's end, a queued call) wakes a sleeping runner, and
    // the frame it asks for is not skipped.
    int wakes = 0;
    AudioEngine::setWakeHandler([&wakes] { ++wakes; });
    d->setWakeHandler([&wakes] { ++wakes; });
    AudioEngine::postFinished(12345);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(d->secondsUntilWork(), 0);
    h.advance(Harness::kFrameSeconds);
    EXPECT_EQ(d->secondsUntilWork(), never);
    d->performFunctionInMainThread([] {});
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(d->secondsUntilWork(), 0);
    h.advance(Harness::kFrameSeconds);
    EXPECT_EQ(d->secondsUntilWork(), never);
    AudioEngine::setWakeHandler({});
    d->setWakeHandler({});

    // A paused node's timers wait; a stopped animation waits for input alone.
    node->scheduleOnce([](float) {}, 1.0f, "paused");
    node->pause();
    EXPECT_EQ(d->secondsUntilWork(), never);
    node->resume();
    d->stopAnimation();
    EXPECT_EQ(d->secondsUntilWork(), never);
    d->startAnimation();
    EXPECT_NEAR(d->secondsUntilWork(), 1.0, Harness::kFrameSeconds);
}
