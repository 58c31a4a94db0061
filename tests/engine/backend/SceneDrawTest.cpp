// SPDX-License-Identifier: MIT
// A small scene drawn headless by the SDL software renderer and checked by sampling pixels,
// not against a golden picture that a font update would break.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/actions/IntervalActions.h"
#include "engine/backend/sdl/ScriptHooks.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionCrossFade.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "tests/support/SolidImage.h"

using namespace mk;

namespace {

// A 30 x 30 frame: a red border 10 pixels wide around a green middle.
Image framePicture() {
    Image image = solidImage(30, 30, {255, 0, 0, 255});
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = 0;
            p[1] = 255;
        }
    return image;
}

struct Rgb {
    int r, g, b;
};

// A design point (y up) of a 576 x 1024 frame drawn one point to a pixel.
Rgb at(const Image& image, int x, int y) {
    const auto* p = image.pixel(x, 1023 - y);
    return {p[0], p[1], p[2]};
}

#define EXPECT_RGB_NEAR(got, R, G, B, tol) \
    do {                                   \
        Rgb g_ = (got);                    \
        EXPECT_NEAR(g_.r, R, tol) << #got; \
        EXPECT_NEAR(g_.g, G, tol) << #got; \
        EXPECT_NEAR(g_.b, B, tol) << #got; \
    } while (0)

enum class Kind { Sdl, Own };

class SceneDrawTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        sdl::installMediaServices();
        dir_ = std::filesystem::temp_directory_path() /
               ("mk-scene-draw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::string png;
        ASSERT_TRUE(mediaServices().encodePng(framePicture(), png));
        ASSERT_TRUE(FileUtils::writeFileAtomically((dir_ / "frame9.png").string(), png));
        auto& files = FileUtils::getInstance();
        files.setResourceRoot(MK_ASSETS_DIR);
        files.setSearchPaths({dir_.string(), "fonts"});
    }
    void TearDown() override {
        FileUtils::getInstance().setSearchPaths({});
        std::filesystem::remove_all(dir_);
    }
    // The renderer of this run's kind, a 576 x 1024 frame, drawing the harness's frames.
    std::unique_ptr<Renderer> drawingFrames(Harness& harness) const {
        std::unique_ptr<Renderer> renderer;
        if (GetParam() == Kind::Own)
            renderer = std::make_unique<sdl::SoftwareRenderer>(576, 1024);
        else
            renderer = sdl::SdlRenderer::createSoftware(576, 1024);
        harness.setRenderer(renderer.get());
        return renderer;
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_P(SceneDrawTest, RotatedTintedSpriteNineSliceButtonAndJapaneseLabel) {
    Harness harness;
    std::unique_ptr<Renderer> renderer = drawingFrames(harness);

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 0, 255}), -10);

    // 80 x 20 points lying flat, turned upright, tinted red, at half opacity.
    Sprite* bar = Sprite::createWithTexture(
        std::make_shared<Texture>(solidImage(80, 20, {255, 255, 255, 255}), "bar"));
    bar->setPosition(100, 800);
    bar->setRotation(90);
    bar->setColor({255, 0, 0});
    bar->setOpacity(128);
    scene->addChild(bar);

    // The frame picture stretched to 200 x 60 with its corners kept.
    Button* button = Button::create("frame9.png");
    ASSERT_TRUE(button);
    button->setScale9Enabled(true);
    button->setCapInsets({10, 10, 10, 10});
    button->setContentSize({200, 60});
    button->setPosition({300, 500});
    scene->addChild(button);

    Label* label = Label::createWithTTF("確率", "default.ttf", 48);
    label->setTextColor({80, 160, 255, 255});
    label->setPosition(300, 200);
    scene->addChild(label);

    Director::getInstance()->runWithScene(scene);
    harness.step();
    Image frame = renderer->readPixels();
    ASSERT_EQ(frame.width, 576);
    ASSERT_EQ(frame.height, 1024);

    // The bar stands upright: 20 wide, 80 tall around (100, 800), half-red over black.
    EXPECT_RGB_NEAR(at(frame, 100, 830), 128, 0, 0, 3);
    EXPECT_RGB_NEAR(at(frame, 100, 770), 128, 0, 0, 3);
    EXPECT_RGB_NEAR(at(frame, 130, 800), 0, 0, 0, 0);  // where it would lie unturned
    EXPECT_RGB_NEAR(at(frame, 100, 850), 0, 0, 0, 0);

    // Button from (200, 470) to (400, 530): borders stay 10 points wide when stretched.
    EXPECT_RGB_NEAR(at(frame, 205, 500), 255, 0, 0, 2);  // left border
    EXPECT_RGB_NEAR(at(frame, 216, 500), 0, 255, 0, 2);  // already the middle
    EXPECT_RGB_NEAR(at(frame, 300, 525), 255, 0, 0, 2);  // top border
    EXPECT_RGB_NEAR(at(frame, 300, 516), 0, 255, 0, 2);
    EXPECT_RGB_NEAR(at(frame, 300, 500), 0, 255, 0, 2);  // middle
    EXPECT_RGB_NEAR(at(frame, 395, 475), 255, 0, 0, 2);  // corner
    EXPECT_RGB_NEAR(at(frame, 405, 500), 0, 0, 0, 0);    // outside

    // The label: glyph pixels in its colour inside its box, nothing outside it.
    Rect box = label->getBoundingBox();
    EXPECT_GT(box.size.width, 80);  // two full-width glyphs of 48 points
    int inked = 0, stray = 0;
    for (int y = 150; y < 250; ++y)
        for (int x = 200; x < 400; ++x) {
            Rgb p = at(frame, x, y);
            bool ink = p.b > 200;
            bool inside = box.containsPoint({x + 0.5f, y + 0.5f});
            if (ink && inside) {
                ++inked;
                EXPECT_NEAR(p.r * 255 / std::max(1, p.b), 80, 6);
            }
            if (ink && !inside)
                ++stray;
        }
    EXPECT_GT(inked, 300);
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SceneDrawTest, ::testing::Values(Kind::Sdl, Kind::Own),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Sdl ? "Sdl" : "Own");
                         });

// Headless frames that nobody reads are not drawn, transitions included; a shot taken in the
// middle of a cross-fade must still be exactly the frame that a run drawing every frame shows.
// A picture whose file comes after the start (a browser page fetches it later) is laid out at
// its size at once; the scene that shows it waits, timers held and touches not taken, and draws
// it when it arrives, with no renderer keeping the empty picture it had.
TEST_P(SceneDrawTest, APictureStillOnItsWayHoldsItsSceneUntilItArrives) {
    Harness harness;
    std::unique_ptr<Renderer> renderer = drawingFrames(harness);
    TextureCache::getInstance().removeAllTextures();  // not the picture of another run
    auto& files = FileUtils::getInstance();
    const std::string late = (dir_ / "late.png").string();
    files.expectFiles({{late, {30, 30}}});
    ASSERT_TRUE(files.isArriving(late));

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 0, 255}), -10);
    Sprite* sprite = Sprite::create("late.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    Button* button = Button::create("late.png");
    ASSERT_TRUE(button);
    button->setPosition({300, 300});
    int presses = 0;
    button->addTouchEventListener([&](Ref*, Button::TouchEventType type) {
        presses += type == Button::TouchEventType::Ended;
    });
    scene->addChild(button);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    Director::getInstance()->runWithScene(scene);

    for (int i = 0; i < 5; ++i) harness.step();
    EXPECT_TRUE(Director::getInstance()->isWaitingForPictures());
    EXPECT_LE(ticks, 1);
    harness.tap(300, 300);
    EXPECT_EQ(presses, 0);
    EXPECT_RGB_NEAR(at(renderer->readPixels(), 100, 100), 0, 0, 0, 0);

    std::string png;
    ASSERT_TRUE(mediaServices().encodePng(framePicture(), png));
    ASSERT_TRUE(FileUtils::writeFileAtomically(late, png));
    EXPECT_EQ(files.checkArrivals(), 1u);
    EXPECT_FALSE(files.isArriving(late));
    harness.step();
    harness.step();
    EXPECT_FALSE(Director::getInstance()->isWaitingForPictures());
    const int heldTicks = ticks;
    harness.step();
    EXPECT_GT(ticks, heldTicks);
    Image frame = renderer->readPixels();
    EXPECT_RGB_NEAR(at(frame, 100, 100), 0, 255, 0, 2);  // the middle of the frame picture
    EXPECT_RGB_NEAR(at(frame, 88, 100), 255, 0, 0, 2);   // its border
    EXPECT_RGB_NEAR(at(frame, 300, 300), 0, 255, 0, 2);
    harness.tap(300, 300);
    EXPECT_EQ(presses, 1);
}

// A label whose font comes after the start is laid out at the estimate meanwhile, draws
// nothing (not even in the default font) and holds its scene as a picture on its way does; once
// the font is here it takes the font's measure and draws in it.
TEST_P(SceneDrawTest, ALabelWhoseFontIsStillOnItsWayWaitsForIt) {
    Harness harness;
    std::unique_ptr<Renderer> renderer = drawingFrames(harness);
    auto& files = FileUtils::getInstance();
    const std::string font = files.fullPathForFilename("default.ttf");
    ASSERT_FALSE(font.empty());
    const std::string late = (dir_ / "late.ttf").string();
    files.expectFiles({{late, {0, 0}}});

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({0, 0, 0, 255}), -10);
    Label* label = Label::createWithTTF("確率", "late.ttf", 48);
    label->setTextColor({80, 80, 255, 255});
    label->setPosition(300, 200);
    scene->addChild(label);
    const Size estimate = Label::estimateTextSize("確率", 48);
    EXPECT_EQ(label->getContentSize(), estimate);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    Director::getInstance()->runWithScene(scene);
    const auto inked = [&] {
        Image frame = renderer->readPixels();
        int n = 0;
        for (int y = 150; y < 250; ++y)
            for (int x = 200; x < 400; ++x) n += at(frame, x, y).b > 200;
        return n;
    };
    for (int i = 0; i < 5; ++i) harness.step();
    EXPECT_TRUE(Director::getInstance()->isWaitingForPictures());
    EXPECT_LE(ticks, 1);
    EXPECT_EQ(inked(), 0);

    std::filesystem::copy_file(font, late);
    EXPECT_EQ(files.checkArrivals(), 1u);
    for (int i = 0; i < 3; ++i) harness.step();
    EXPECT_FALSE(Director::getInstance()->isWaitingForPictures());
    EXPECT_NE(label->getContentSize(), estimate);
    EXPECT_GT(label->getContentSize().width, 80);
    EXPECT_GT(inked(), 300);
    const int heldTicks = ticks;
    harness.step();
    EXPECT_GT(ticks, heldTicks);
}

TEST(HeadlessFrames, AShotMidFadeEqualsTheFrameOfARunThatDrawsEveryFrame) {
    auto run = [](bool drawEveryFrame) {
        Harness h(HarnessOptions{120, 200});
        sdl::SoftwareRenderer cpu(120, 200);
        sdl::OffscreenOnlyRenderer shotsOnly(cpu);
        h.setRenderer(drawEveryFrame ? static_cast<Renderer*>(&cpu) : &shotsOnly);
        Director* director = Director::getInstance();
        Scene* from = Scene::create();
        from->addChild(LayerColor::create({200, 0, 0, 255}));
        LayerColor* mover = LayerColor::create({255, 255, 0, 255}, 20, 20);
        mover->runAction(MoveBy::create(2, Vec2(50, 100)));
        from->addChild(mover);
        director->runWithScene(from);
        h.advance(0.3);
        Scene* to = Scene::create();
        to->addChild(LayerColor::create({0, 0, 200, 255}));
        director->replaceScene(TransitionCrossFade::create(0.5f, to));
        h.advance(0.2);
        Image shot = drawEveryFrame ? cpu.readPixels() : sdl::captureWith(cpu);
        h.setRenderer(nullptr);
        return shot;
    };
    const Image everyFrame = run(true), onlyShots = run(false);
    ASSERT_FALSE(everyFrame.empty());
    EXPECT_EQ(onlyShots.rgba, everyFrame.rgba);
    const std::uint8_t* mid = everyFrame.pixel(110, 10);
    EXPECT_GT(mid[0], 20);  // red and blue both: the fade is under way
    EXPECT_GT(mid[2], 20);
}
