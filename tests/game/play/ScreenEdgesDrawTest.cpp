// SPDX-License-Identifier: MIT
// Every scene drawn by the software renderer on a landscape desktop and a tall phone: its
// backgrounds reach all four edges, so no screen ends in a flat band (bare black pillars beside
// a column, or bands above and below it). Set MK_SHOTS_DIR to keep the frames.
#include <cstdlib>
#include <functional>
#include <string>

#include "game/play/GameScene.h"
#include "game/savedata/SaveKeys.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/TitleScene.h"
#include "game/views/GameOverView.h"
#include "game/views/ResultView.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/views/Ink.h"
#include "tests/support/FrameSizes.h"

namespace {

// How many lines in from an edge the frame stays one flat colour (within a few levels), edge
// line by edge line: 0 where the art reaches the edge.
int flatRun(const mk::Image& image, bool columns, bool fromEnd) {
    const int lines = columns ? image.width : image.height;
    const int along = columns ? image.height : image.width;
    const auto* corner =
        columns ? image.pixel(fromEnd ? lines - 1 : 0, 0) : image.pixel(0, fromEnd ? lines - 1 : 0);
    for (int i = 0; i < lines; ++i) {
        const int line = fromEnd ? lines - 1 - i : i;
        for (int j = 0; j < along; ++j) {
            const auto* p = columns ? image.pixel(line, j) : image.pixel(j, line);
            if (std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) +
                    std::abs(p[2] - corner[2]) >
                12)
                return i;
        }
    }
    return lines;
}

class ScreenEdgesDrawTest : public PlayTest {};

TEST_F(ScreenEdgesDrawTest, EveryScreenReachesEveryEdgeInLandscapeAndOnATallPhone) {
    // The title's day has had its bonus: no login view over it.
    store->setInt64(savekey::kSettingsRecord, savekey::kLastLogin, 1700000000);
    struct Screen {
        const char* name;
        std::function<void()> show;
    };
    mk::Director* d = mk::Director::getInstance();
    const auto run = [&](mk::Scene* scene, double seconds) {
        d->runWithScene(scene);
        harness->advance(seconds);
    };
    const Screen screens[] = {
        {"splash", [&] { run(SplashScene::createScene(), 0.6); }},
        {"title", [&] { run(TitleScene::createScene(), 2.5); }},
        {"help",
         [&] {
             run(TitleScene::createScene(), 2.5);
             ASSERT_TRUE(harness->tapNode(6));
             harness->advance(1.5);
         }},
        {"play",
         [&] {
             startGame(0);
             harness->advance(1.0);
         }},
        {"result",
         [&] {
             GameScene* game = startGame(1);
             ResultView* view = ResultView::create({.oddsId = 1, .games = 6, .mode = 1});
             game->addChild(view, 40);
             view->start();
             harness->advance(1.1);
         }},
        {"game-over",
         [&] {
             GameScene* game = startGame(0);
             game->addChild(GameOverView::create(), 40);
             harness->advance(1.2);
         }},
    };
    atEachFrameSize(*harness, {{1920, 1080}, {390, 844}},
                    [&](mk::Renderer& renderer, int w, int h) {
                        for (const Screen& s : screens) {
                            SCOPED_TRACE(testing::Message() << s.name << " at " << w << "x" << h);
                            s.show();
                            const mk::Image image = ink::frame(*harness, renderer);
                            ink::keep(image, ink::shotName("edges", s.name, w, h));
                            // No flat band wider than 2% of the screen at any edge.
                            EXPECT_LE(flatRun(image, true, false), w / 50) << "left";
                            EXPECT_LE(flatRun(image, true, true), w / 50) << "right";
                            EXPECT_LE(flatRun(image, false, false), h / 50) << "top";
                            EXPECT_LE(flatRun(image, false, true), h / 50) << "bottom";
                        }
                    });
}

}  // namespace
