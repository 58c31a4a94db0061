// SPDX-License-Identifier: MIT
// The window on SDL's dummy video driver: its smallest size, and a resize of it reaching the
// director and the running scene as the window system reports it.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <optional>

#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/WindowRunner.h"
#include "engine/base/AppSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

using namespace mk;

namespace {

// Runs a scene with a 576-point column in the middle of a layer, as the game's screens do.
class ColumnApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        Scene* scene = Scene::create();
        Layer* screen = Layer::create();
        scene->addChild(screen);
        column = LayerColor::create(Color4B(0, 0, 0, 255), 576, 1024);
        column->setAnchorPoint(Vec2(0.5f, 0));
        column->setPosition(d->getWinSize().width / 2, 0);
        screen->addChild(column);
        d->runWithScene(scene);
        return true;
    }
    static inline LayerColor* column = nullptr;
};

class WindowRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = appSetup();
        AppSetup setup = saved;
        setup.frameSize = Size(576, 1024);
        setAppSetup(setup);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        Application::setOpenUrlHandler(nullptr);
        SDL_Quit();
        setAppSetup(saved);
    }
    // The window the runner opened (the only one).
    static SDL_Window* window() {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                return w;
        return nullptr;
    }

    AppSetup saved;
};

TEST_F(WindowRunnerTest,
       AResizeReachesTheDirectorAndRelaysTheSceneAndTheSmallestWindowStaysUsable) {
    sdl::RuntimeOptions options;
    options.width = 576;
    options.height = 1024;
    sdl::WindowRunner runner(options, [] { return std::make_unique<ColumnApp>(); }, std::nullopt,
                             {});
    ASSERT_TRUE(runner.start());
    SDL_Window* w = window();
    ASSERT_NE(w, nullptr);
    // Half the design's height, in the frame's shape: 270 x 480.
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(w, &minW, &minH);
    EXPECT_EQ(minW, 270);
    EXPECT_EQ(minH, 480);

    Director* d = Director::getInstance();
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{1366, 768}, Case{390, 844}, Case{100, 100}, Case{768, 1024}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SDL_SetWindowSize(w, c.w, c.h);
        ASSERT_TRUE(runner.frame());
        int shownW = 0, shownH = 0;
        SDL_GetWindowSize(w, &shownW, &shownH);
        EXPECT_GE(shownW, 270);
        EXPECT_GE(shownH, 480);
        EXPECT_FLOAT_EQ(d->getFrameSize().width, static_cast<float>(shownW));
        EXPECT_FLOAT_EQ(d->getFrameSize().height, static_cast<float>(shownH));
        EXPECT_NEAR(ColumnApp::column->getWorldBoundingBox().midX(), d->getWinSize().width / 2,
                    0.5f);
    }
    EXPECT_EQ(runner.finish(), 0);
}

// The renderer may still be in the making while the app launches: a picture drawn off-screen
// then is drawn all the same.
TEST_F(WindowRunnerTest, APictureDrawnWhileLaunchingIsDrawn) {
    struct DrawingApp : Application {
        bool applicationDidFinishLaunching() override {
            RenderTexture* target = RenderTexture::create(8, 8);
            LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 8, 8);
            target->beginWithClear(0, 0, 0, 1);
            red->visit();
            target->end();
            picture = target->getImage();
            Director::getInstance()->runWithScene(Scene::create());
            return true;
        }
        Image picture;
    };
    sdl::RuntimeOptions options;
    options.width = 576;
    options.height = 1024;
    DrawingApp* app = nullptr;
    sdl::WindowRunner runner(options,
                             [&app] {
                                 auto made = std::make_unique<DrawingApp>();
                                 app = made.get();
                                 return made;
                             },
                             std::nullopt, {});
    ASSERT_TRUE(runner.start());
    ASSERT_FALSE(app->picture.rgba.empty());
    EXPECT_EQ(app->picture.rgba[0], 255);
    EXPECT_EQ(app->picture.rgba[1], 0);
    EXPECT_EQ(runner.finish(), 0);
}

}  // namespace
