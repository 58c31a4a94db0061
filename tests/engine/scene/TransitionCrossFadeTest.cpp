// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionCrossFade.h"
#include "engine/testing/Harness.h"
#include "engine/testing/RecordingRenderer.h"
#include "engine/ui/Button.h"
#include "tests/support/SolidImage.h"

using namespace mk;

namespace {

// A scene filled with one colour that counts its frames while its timers run.
Scene* solidScene(Color4B color, int* ticks = nullptr) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(color));
    if (ticks)
        scene->schedule([ticks](float) { ++*ticks; }, "ticks");
    return scene;
}

// Small frames keep the software renderer quick; the visible area is still 576 x 1024 points.
HarnessOptions smallFrame() {
    HarnessOptions o;
    o.widthPixels = 72;
    o.heightPixels = 128;
    return o;
}

enum class Backend { Own, Sdl };

class CrossFadePixels : public ::testing::TestWithParam<Backend> {};

}  // namespace

// Red fades into blue without passing through the dark frame a fade to a colour shows: every
// frame is a mix of both, blue rising and red falling, about half and half at half time.
TEST_P(CrossFadePixels, EveryFrameMixesBothScenesAndNeverDarkens) {
    Harness h(smallFrame());
    std::unique_ptr<Renderer> renderer;
    if (GetParam() == Backend::Own)
        renderer = std::make_unique<sdl::SoftwareRenderer>(72, 128);
    else
        renderer = sdl::SdlRenderer::createSoftware(72, 128);
    ASSERT_NE(renderer, nullptr);
    h.setRenderer(renderer.get());

    Director* d = Director::getInstance();
    d->runWithScene(solidScene({255, 0, 0, 255}));
    h.step();
    d->replaceScene(TransitionCrossFade::create(0.5f, solidScene({0, 0, 255, 255})));

    int lastBlue = 0;
    bool sawHalf = false;
    int frames = 0;
    for (; d->isInTransition() || frames == 0; ++frames) {
        ASSERT_LT(frames, 40) << "the cross-fade never ended";
        h.step();
        Image shot = renderer->readPixels();
        ASSERT_FALSE(shot.empty());
        const std::uint8_t* p = shot.pixel(36, 64);
        int red = p[0], blue = p[2];
        SCOPED_TRACE("frame " + std::to_string(frames) + " red " + std::to_string(red) + " blue " +
                     std::to_string(blue));
        EXPECT_EQ(p[1], 0);
        EXPECT_NEAR(red + blue, 255, 3) << "the mix darkens";
        EXPECT_GE(blue, lastBlue);
        lastBlue = blue;
        if (blue >= 100 && blue <= 155)
            sawHalf = true;
    }
    EXPECT_TRUE(sawHalf);
    EXPECT_GE(frames, 20);  // 0.5 s of 1/45 s frames
    Image last = renderer->readPixels();
    EXPECT_EQ(last.pixel(36, 64)[0], 0);
    EXPECT_EQ(last.pixel(36, 64)[2], 255);
}

INSTANTIATE_TEST_SUITE_P(Renderers, CrossFadePixels, ::testing::Values(Backend::Own, Backend::Sdl),
                         [](const auto& info) {
                             return std::string(info.param == Backend::Own ? "Own" : "Sdl");
                         });

// The new scene is drawn off screen once a frame while the cross-fade runs, and laid over the
// old one as one picture whose opacity rises; once it has ended nothing goes off screen.
TEST(CrossFade, DrawsTheNewSceneOffScreenOnlyWhileItRuns) {
    Harness h;
    RecordingRenderer rec;
    h.setRenderer(&rec);
    Director* d = Director::getInstance();
    d->runWithScene(solidScene({255, 0, 0, 255}));
    d->replaceScene(TransitionCrossFade::create(0.5f, solidScene({0, 0, 255, 255})));
    h.step();  // starts it at opacity 0: only the old scene
    EXPECT_TRUE(d->isInTransition());
    EXPECT_TRUE(rec.offscreenSizes.empty());

    int lastAlpha = 0;
    for (int i = 0; i < 10; ++i) {
        h.step();
        EXPECT_EQ(rec.offscreenSizes.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(rec.offscreenDepth, 0);
        ASSERT_EQ(rec.quads.size(), 3u);  // old layer, new layer off screen, the picture
        EXPECT_EQ(rec.quads[0].color, (Color4B{255, 0, 0, 255}));
        const auto& picture = rec.quads.back();
        EXPECT_NE(picture.texture, nullptr);
        EXPECT_EQ(picture.world, Rect(0, 0, 576, 1024));
        EXPECT_GT(picture.color.a, lastAlpha);
        EXPECT_LT(picture.color.a, 255);
        lastAlpha = picture.color.a;
    }
    EXPECT_EQ(rec.offscreenSizes.back(), d->getVisibleSize());

    h.advance(0.5);
    EXPECT_FALSE(d->isInTransition());
    std::size_t passes = rec.offscreenSizes.size();
    h.step();
    EXPECT_EQ(rec.offscreenSizes.size(), passes);
    ASSERT_EQ(rec.quads.size(), 1u);
    EXPECT_EQ(rec.quads[0].color, (Color4B{0, 0, 255, 255}));
}

// Both scenes run while it does, touches wait, and the new scene alone runs afterwards.
TEST(CrossFade, RunsBothScenesHoldsTouchesAndHandsOverAtTheEnd) {
    Harness h;
    Director* d = Director::getInstance();
    int oldTicks = 0, newTicks = 0, touched = 0;
    d->runWithScene(solidScene({255, 0, 0, 255}, &oldTicks));
    Scene* next = solidScene({0, 0, 255, 255}, &newTicks);
    Button* b = Button::create();
    b->setContentSize({576, 1024});
    b->setAnchorPoint({0, 0});
    b->addTouchEventListener([&](Ref*, Button::TouchEventType t) {
        if (t == Button::TouchEventType::Began)
            ++touched;
    });
    next->addChild(b);

    d->replaceScene(TransitionCrossFade::create(0.5f, next));
    EXPECT_EQ(d->getCurrentScene(), next);
    h.step();
    ASSERT_TRUE(d->isInTransition());
    EXPECT_EQ(d->getCurrentScene(), next);
    int oldAtStart = oldTicks, newAtStart = newTicks;
    h.advance(0.2);
    EXPECT_GT(oldTicks, oldAtStart);
    EXPECT_GT(newTicks, newAtStart);
    h.tap(10, 10);
    EXPECT_EQ(touched, 0);

    h.advance(0.4);
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), next);
    int oldAtEnd = oldTicks, newAtEnd = newTicks;
    h.advance(0.2);
    EXPECT_EQ(oldTicks, oldAtEnd);
    EXPECT_GT(newTicks, newAtEnd);
    h.tap(10, 10);
    EXPECT_EQ(touched, 1);
}

// Another replace while it runs ends it at once, as with the fade: its new scene becomes the
// running one and the next change starts from there.
TEST(CrossFade, AReplaceDuringItFinishesItFirst) {
    struct Case {
        const char* name;
        bool nextIsCrossFade;
    };
    for (Case c : {Case{"plain replace", false}, Case{"second cross-fade", true}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        Director* d = Director::getInstance();
        int firstTicks = 0, secondTicks = 0, thirdTicks = 0;
        Scene* first = solidScene({255, 0, 0, 255}, &firstTicks);
        Scene* second = solidScene({0, 255, 0, 255}, &secondTicks);
        Scene* third = solidScene({0, 0, 255, 255}, &thirdTicks);
        RefPtr<Scene> keep[] = {first, second, third};  // still asked about once replaced
        d->runWithScene(first);
        auto* fade = TransitionCrossFade::create(0.5f, second);
        d->replaceScene(fade);
        h.advance(0.2);
        ASSERT_EQ(d->getRunningScene(), fade);

        if (c.nextIsCrossFade) {
            auto* again = TransitionCrossFade::create(0.5f, third);
            d->replaceScene(again);
            h.step();
            ASSERT_EQ(d->getRunningScene(), again);
            EXPECT_EQ(again->getOutScene(), second);
            EXPECT_FALSE(first->isRunning());
            EXPECT_TRUE(second->isRunning());
            h.advance(0.6);
        } else {
            d->replaceScene(third);
            h.step();
        }
        EXPECT_EQ(d->getRunningScene(), third);
        EXPECT_FALSE(d->isInTransition());
        EXPECT_FALSE(first->isRunning());
        EXPECT_FALSE(second->isRunning());
        int before[] = {firstTicks, secondTicks, thirdTicks};
        h.advance(0.2);
        EXPECT_EQ(firstTicks, before[0]);
        EXPECT_EQ(secondTicks, before[1]);
        EXPECT_GT(thirdTicks, before[2]);
    }
}

// The CPU renderer keeps each scene's picture between frames and draws again only what changed
// in it. Every frame of a cross-fade between two scenes that move (at times, and in parts) must
// have the pixels of the same frame with the new scene drawn off screen in full each frame, at
// a scale of whole pixels and at one where pictures are filtered; and the kept pictures go
// once it is over.
TEST(CrossFade, KeptScenePicturesGiveTheFramesOfOneDrawnOffScreenEachFrame) {
    struct Shape {
        int w, h;
    };
    for (Shape shape : {Shape{72, 128}, Shape{77, 128}, Shape{61, 107}}) {
        SCOPED_TRACE(std::to_string(shape.w) + " x " + std::to_string(shape.h));
        auto run = [shape](bool kept, std::size_t* keptMid, std::size_t* keptAfter) {
            Harness h(HarnessOptions{shape.w, shape.h});
            sdl::SoftwareRenderer cpu(shape.w, shape.h);
            cpu.setKeptPictures(kept);
            if (!kept) {
                cpu.setPartialRedraw(false);
                cpu.setDrawnCopies(false);
            }
            h.setRenderer(&cpu);
            auto picture = [](Color4B c) {
                return std::make_shared<Texture>(solidImage(40, 24, c), std::string());
            };
            Director* d = Director::getInstance();
            Scene* from = solidScene({200, 30, 0, 255});
            Sprite* drifting = Sprite::createWithTexture(picture({0, 200, 90, 160}));
            drifting->setPosition(150, 700);
            drifting->setScale(1.7f);
            drifting->runAction(MoveBy::create(0.3f, Vec2(60, -200)));  // stops mid-fade
            from->addChild(drifting);
            d->runWithScene(from);
            h.advance(0.1);
            Scene* to = solidScene({0, 40, 220, 255});
            Sprite* turning = Sprite::createWithTexture(picture({255, 255, 0, 200}));
            turning->setPosition(400, 300);
            turning->runAction(RotateBy::create(0.2f, 40));
            to->addChild(turning);
            LayerColor* band = LayerColor::create({255, 255, 255, 120}, 300, 90);
            band->runAction(MoveBy::create(0.5f, Vec2(0, 500)));
            to->addChild(band);
            d->replaceScene(TransitionCrossFade::create(0.6f, to));
            std::vector<std::vector<std::uint32_t>> frames;
            for (int i = 0; i < 34; ++i) {
                h.step();
                frames.push_back(cpu.framePixels());
                if (i == 15)
                    *keptMid = cpu.keptPictures();
            }
            *keptAfter = cpu.keptPictures();
            h.setRenderer(nullptr);
            return frames;
        };
        std::size_t keptMid = 0, keptAfter = 0, unusedMid = 0, unusedAfter = 0;
        const auto keptFrames = run(true, &keptMid, &keptAfter);
        const auto offscreenFrames = run(false, &unusedMid, &unusedAfter);
        ASSERT_EQ(keptFrames.size(), offscreenFrames.size());
        for (std::size_t i = 0; i < keptFrames.size(); ++i)
            EXPECT_TRUE(keptFrames[i] == offscreenFrames[i]) << "frame " << i << " differs";
        EXPECT_EQ(keptMid, 2u);
        EXPECT_EQ(keptAfter, 0u);
        EXPECT_EQ(unusedMid, 0u);
    }
}
