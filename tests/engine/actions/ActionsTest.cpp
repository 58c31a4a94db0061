// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/Paced.h"
#include "engine/core/Director.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"
#include "tests/support/OneNodeScene.h"

using namespace mk;

namespace {

struct ActionsTest : OneNodeSceneTest {
    std::uint64_t frame() const { return h.frames(); }
};

}  // namespace

TEST(Easing, MatchesTheStandardCurvesAtSampleTimes) {
    // Reference values from the textbook formulas, worked out independently.
    struct Row {
        float t, elastic03, elastic04, in2, in3, inOut2, sineIn, backIn;
    };
    const Row rows[] = {
        {0.10f, 1.250000f, 1.000000f, 0.0100f, 0.001000f, 0.020f, 0.012312f, -0.014314f},
        {0.25f, 0.911612f, 1.125000f, 0.0625f, 0.015625f, 0.125f, 0.076120f, -0.064137f},
        {0.50f, 1.015625f, 1.000000f, 0.2500f, 0.125000f, 0.500f, 0.292893f, -0.087698f},
        {0.75f, 1.005524f, 0.996094f, 0.5625f, 0.421875f, 0.875f, 0.617317f, 0.182590f},
        {0.90f, 0.998047f, 1.000000f, 0.8100f, 0.729000f, 0.980f, 0.843566f, 0.591172f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.t);
        EXPECT_NEAR(easing::elasticOut(r.t, 0.3f), r.elastic03, 1e-4);
        EXPECT_NEAR(easing::elasticOut(r.t, 0.4f), r.elastic04, 1e-4);
        EXPECT_NEAR(easing::easeIn(r.t, 2), r.in2, 1e-5);
        EXPECT_NEAR(easing::easeIn(r.t, 3), r.in3, 1e-5);
        EXPECT_NEAR(easing::easeInOut(r.t, 2), r.inOut2, 1e-5);
        EXPECT_NEAR(easing::sineIn(r.t), r.sineIn, 1e-5);
        EXPECT_NEAR(easing::backIn(r.t), r.backIn, 1e-5);
    }
    for (float end : {0.0f, 1.0f}) {
        EXPECT_EQ(easing::elasticOut(end, 0.5f), end);
        EXPECT_NEAR(easing::backIn(end), end, 1e-6);
        EXPECT_NEAR(easing::easeInOut(end, 3), end, 1e-6);
    }
}

TEST_F(ActionsTest, EasedMoveOvershootsAndEndsExactlyOnTarget) {
    node->setPosition(288, 360.5f);
    node->runAction(EaseElasticOut::create(MoveTo::create(0.2f, Vec2(288, 232)), 0.4f));
    float lowest = 1e9f;
    for (int i = 0; i < 9; ++i) {  // 0.2 s is exactly 9 frames
        h.step();
        lowest = std::min(lowest, node->getPositionY());
    }
    EXPECT_LT(lowest, 232.0f);  // elastic overshoot below the target
    EXPECT_FLOAT_EQ(node->getPositionY(), 232.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// A screen laid out again mid-move shifts the moving node; the move keeps that shift, both to
// a place and by a distance, instead of snapping back onto its old path.
TEST_F(ActionsTest, MovesCarryAShiftMadeWhileTheyRun) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(MoveTo::create(0.2f, Vec2(100, 50)));
    other->runAction(MoveBy::create(0.2f, Vec2(100, 50)));
    for (int i = 0; i < 4; ++i) h.step();
    for (Node* n : {node, other}) n->setPosition(n->getPosition() + Vec2(30, 0));
    for (int i = 0; i < 6; ++i) h.step();
    for (Node* n : {node, other}) {
        EXPECT_FLOAT_EQ(n->getPositionX(), 130);
        EXPECT_FLOAT_EQ(n->getPositionY(), 50);
    }
}

TEST_F(ActionsTest, SequenceFiresEachCallInTheFrameItsTimeFalls) {
    std::vector<std::pair<char, std::uint64_t>> calls;
    auto mark = [&](char c) {
        return CallFunc::create([&, c] { calls.emplace_back(c, frame()); });
    };
    // Ten delays of 0.03 s add up to 0.3 s = 13.5 frames: the call lands in frame 14. Rounding
    // each delay up to whole frames would put it in frame 20.
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 10; ++i) steps.push_back(DelayTime::create(0.03f));
    steps.push_back(mark('a'));
    steps.push_back(DelayTime::create(0.3f));  // 0.6 s = frame 27
    steps.push_back(mark('b'));
    steps.push_back(mark('c'));  // same frame as b
    steps.push_back(DelayTime::create(1.0f / 45));
    steps.push_back(mark('d'));  // one frame later
    node->runAction(Sequence::create(steps));
    h.advance(1.0);
    using P = std::pair<char, std::uint64_t>;
    EXPECT_EQ(calls, (std::vector<P>{{'a', 14}, {'b', 27}, {'c', 27}, {'d', 28}}));
}

TEST_F(ActionsTest, SpawnRunsTogetherForTheLongestDuration) {
    node->setOpacity(0);
    auto* spawn = Spawn::create(MoveBy::create(1.0f, Vec2(90, 0)), FadeTo::create(0.5f, 200),
                                ScaleTo::create(0.2f, 2.0f));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    h.advance(0.5);  // 23 frames: past the fade's end
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_NEAR(node->getPositionX(), 90.0f * 23 / 45, 1e-3);
    h.advance(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 90.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RepeatForeverCarriesTimeAcrossRoundsUntilStopped) {
    // 0.05 s rounds do not divide the 1/45 s frame: without carrying the remainder the node
    // would fall behind a little every round.
    node->runAction(RepeatForever::create(RotateBy::create(0.05f, 18)));
    h.advance(2.0);  // 90 frames
    EXPECT_NEAR(node->getRotation(), 720.0f, 0.01f);
    int ticks = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; }))));
    h.advance(1.0);
    EXPECT_EQ(ticks, 10);
    node->stopAllActions();
    h.advance(1.0);
    EXPECT_EQ(ticks, 10);
}

TEST_F(ActionsTest, StoppingInsideACallEndsTheSequenceAtOnce) {
    int after = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++after; })));
    h.step();
    h.step();
    EXPECT_EQ(after, 0);
}

TEST_F(ActionsTest, AnimationShowsEachFrameAndRestoresTheOriginal) {
    Image img;
    img.width = img.height = 2;
    img.rgba.assign(16, 255);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(SpriteFrame::create(
            TextureCache::getInstance().addImage(img, "anim" + std::to_string(i) + ".png")));
    auto* sprite = Sprite::create();  // empty: the "original frame" is none
    scene->addChild(sprite);
    auto* anim = Animation::createWithSpriteFrames(frames, 0.05f);
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(anim));
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        h.step();
        shown.push_back(sprite->getImageName());
    }
    // Frames at 0.0222, 0.0444 | 0.0667, 0.0889 | 0.111, 0.133 (last frame ends at 0.15 s).
    EXPECT_EQ(shown, (std::vector<std::string>{"anim0.png", "anim0.png", "anim1.png", "anim1.png",
                                               "anim2.png", "anim2.png", "", ""}));
    EXPECT_EQ(sprite->getSpriteFrame(), nullptr);
    TextureCache::getInstance().removeAllTextures();
}

TEST_F(ActionsTest, ActionThatRemovesItsNodeFinishesSafely) {
    // Under the sanitizers a node freed inside its own action shows up here. Removal cleans
    // up the node's actions, so nothing after it in the sequence runs.
    bool reached = false, after = false;
    node->runAction(Sequence::create(CallFuncN::create([&](Node* n) {
                                         n->removeFromParent();
                                         n->setPosition(1, 1);
                                         reached = n->getParent() == nullptr;
                                     }),
                                     CallFunc::create([&] { after = true; })));
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create()));
    h.advance(0.1);
    EXPECT_TRUE(reached);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

TEST_F(ActionsTest, RunningAnActionAgainRestartsItFromTheCurrentState) {
    auto* fade = FadeTo::create(0.2f, 0);
    fade->retain();  // reused, as a scene keeps its lever actions
    node->runAction(fade);
    h.advance(0.1);
    std::uint8_t mid = node->getOpacity();
    EXPECT_GT(mid, 0);
    node->runAction(fade);  // restarts from the current opacity
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    h.advance(0.2);
    EXPECT_EQ(node->getOpacity(), 0);
    fade->release();
}

TEST_F(ActionsTest, PacedActionsStepTogetherAndStandWhereTheFullRateWould) {
    Node* full = Node::create();
    Node* slow = Node::create();
    Node* half = Node::create();
    for (Node* n : {full, slow, half}) scene->addChild(n);
    auto turn = [] { return RepeatForever::create(RotateBy::create(1.3f, 360)); };
    full->runAction(turn());
    slow->runAction(Paced::create(turn(), 11.25f));
    half->runAction(Paced::create(turn(), 22.5f));
    float slowWas = -1, halfWas = -1;
    for (int i = 0; i < 200; ++i) {
        h.step();
        SCOPED_TRACE(i);
        const bool slowStepped = slow->getRotation() != slowWas;
        const bool halfStepped = half->getRotation() != halfWas;
        if (i == 0) {
            // The first frame steps at once.
            EXPECT_TRUE(slowStepped && halfStepped);
        } else {
            EXPECT_EQ(slowStepped, frame() % 4 == 0);
            EXPECT_EQ(halfStepped, frame() % 2 == 0);
        }
        // Never ahead of the full rate, and on its own frames exactly where the full rate is.
        if (slowStepped) {
            EXPECT_NEAR(slow->getRotation(), full->getRotation(), 1e-3);
        }
        if (halfStepped) {
            EXPECT_NEAR(half->getRotation(), full->getRotation(), 1e-3);
        }
        slowWas = slow->getRotation();
        halfWas = half->getRotation();
    }
}

TEST_F(ActionsTest, APacedActionWithAnEndReachesItAndFinishes) {
    node->runAction(Paced::create(MoveBy::create(0.5f, Vec2(90, 0)), 11.25f));
    h.advance(0.5);
    h.advance(4.0 / 45);  // at most a step later
    EXPECT_FLOAT_EQ(node->getPositionX(), 90.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}
