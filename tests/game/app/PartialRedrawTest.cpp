// SPDX-License-Identifier: MIT
// A window without a GPU draws again only the boxes around what changed, and blends the samples
// a picture had in the same place before rather than filtering it again. Every frame of a
// journey over the game's screens, at several shapes (one of them a non-integer scale, where
// pictures are filtered), must have exactly the pixels of the same frame drawn in full from the
// pictures themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/SoftwareRenderer.h"
#include "game/app/AppController.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "tests/support/GameFixture.h"

namespace {

// Hands every frame to the first renderer, and the frames to compare to the second too: a
// frame drawn in full depends on no frame before it, so the second may skip the others.
class BothRenderers : public mk::Renderer {
public:
    BothRenderers(mk::Renderer& a, mk::Renderer& b) : a_(a), b_(b) {}
    bool alsoSecond = true;
    void beginFrame(mk::Size visible, mk::Color4B clear) override {
        a_.beginFrame(visible, clear);
        if (alsoSecond)
            b_.beginFrame(visible, clear);
    }
    void drawQuad(const mk::Texture* t, const mk::Rect& src, const mk::Rect& dest,
                  const mk::AffineTransform& m, mk::Color4B c) override {
        a_.drawQuad(t, src, dest, m, c);
        if (alsoSecond && !offscreen_)
            b_.drawQuad(t, src, dest, m, c);
    }
    void endFrame() override {
        a_.endFrame();
        if (alsoSecond)
            b_.endFrame();
    }
    mk::Image readPixels() override { return a_.readPixels(); }
    // Pictures drawn off the screen come from the first renderer alone; both frames show them.
    void beginOffscreen(mk::Size s, mk::Color4B c) override {
        ++offscreen_;
        a_.beginOffscreen(s, c);
    }
    mk::Image endOffscreen() override {
        --offscreen_;
        return a_.endOffscreen();
    }

private:
    mk::Renderer& a_;
    mk::Renderer& b_;
    int offscreen_ = 0;
};

// Every frame where it is quick; a sanitizer build compares one in four.
#ifdef NDEBUG
constexpr int kCompareEvery = 1;
#else
constexpr int kCompareEvery = 4;
#endif

struct Shape {
    int width, height;
};

class PartialRedrawTest : public GameTest, public ::testing::WithParamInterface<Shape> {
protected:
    PartialRedrawTest() : GameTest("partial-redraw") {
        harnessOptions.widthPixels = GetParam().width;
        harnessOptions.heightPixels = GetParam().height;
    }
};

TEST_P(PartialRedrawTest, EveryFrameOfEveryScreenEqualsItsFullRedrawFromThePictures) {
    // The 1/2 mode, so that a freeze comes within a few games.
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 1);
    store->setInt(catalog::recordIndex(1), savekey::kUnlocked, 1);
    const int w = GetParam().width, h = GetParam().height;
    mk::sdl::SoftwareRenderer partial(w, h), full(w, h);
    full.setPartialRedraw(false);
    full.setDrawnCopies(false);
    BothRenderers both(partial, full);
    harness->setRenderer(&both);
    int frames = 0, partialFrames = 0, mismatches = 0;
    std::string where = "splash";
    harness->onFrame = [&](std::uint64_t) {
        ++frames;
        const bool compared = both.alsoSecond;
        both.alsoSecond = frames % kCompareEvery == 0;
        const auto& damage = partial.damage();
        if (!damage.empty() && !(damage.size() == 1 && damage[0].x1 - damage[0].x0 == w &&
                                 damage[0].y1 - damage[0].y0 == h))
            ++partialFrames;
        if (compared && partial.framePixels() != full.framePixels() && mismatches++ < 3)
            ADD_FAILURE() << "frame " << frames << " on the " << where << " differs";
    };
    AppController app;
    ASSERT_TRUE(harness->launch(app));

    auto panel = [&](int opener, const char* close) {
        harness->tapNode(opener);
        harness->advance(1.0);
        harness->tapNode(close);
        harness->advance(0.8);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> journey = {
        {"splash and login bonus", [&] { harness->advance(5.1); }},
        {"title",
         [&] {
             harness->tap(288, 433);
             harness->advance(1.6);
         }},
        {"mode list", [&] { panel(7, "BTN_CLOSE"); }},
        {"statistics", [&] { panel(8, "BTN_CLOSE"); }},
        {"settings", [&] { panel(3, "Btn_Close_Config"); }},
        {"game",
         [&] {
             harness->tap(288, 440);
             harness->advance(1.5);
         }},
        {"lever play and freeze",
         [&] {
             for (int i = 0; i < 12; ++i) {
                 harness->touchDown({288, 104});
                 harness->advance(0.1);
                 harness->touchUp({288, 104});
                 harness->advance(0.3);
             }
             harness->advance(3);
         }},
        {"result",
         [&] {
             harness->tap(288, 512);
             harness->advance(7.5);
             harness->tapNode("BackButton");
             harness->advance(4);
         }},
        {"the game again",
         [&] {
             harness->tap(288, 440);
             harness->advance(1.5);
         }},
        {"in-game menu and pause",
         [&] {
             harness->swipe({288, 915}, {288, 600}, 0.3);
             harness->advance(1.2);
             harness->keyBack();
             harness->advance(1.0);
         }},
    };
    int leverFrames = 0, leverPartial = 0;
    for (const auto& [name, go] : journey) {
        where = name;
        const int framesBefore = frames, partialBefore = partialFrames;
        go();
        if (where == "lever play and freeze") {
            leverFrames = frames - framesBefore;
            leverPartial = partialFrames - partialBefore;
        }
    }
    harness->setRenderer(nullptr);
    EXPECT_EQ(mismatches, 0);
    // The title's background drifts and breathes over the whole screen, but lever play changes
    // little at a time: drawn in part there, or this test compares nothing.
    EXPECT_GT(leverPartial, leverFrames / 4) << leverPartial << " of " << leverFrames;
}

// The sanitizer build's unoptimised CPU renderer takes minutes for the larger shapes; the
// optimised build checks them all.
#ifdef NDEBUG
const Shape kShapes[] = {{576, 1024}, {768, 1024}, {761, 1353}, {390, 844}};
#else
const Shape kShapes[] = {{576, 1024}, {390, 844}};
#endif
INSTANTIATE_TEST_SUITE_P(Shapes, PartialRedrawTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
