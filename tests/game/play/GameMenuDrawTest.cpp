// SPDX-License-Identifier: MIT
// The in-game menu drawn over the machine by the software renderer: its sheet is only half
// dark, so what keeps its white texts readable over the glowing counters and labels below
// is measured on the frame. Set MK_SHOTS_DIR to keep the frame.
#include "PlayFixture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "game/savedata/ModeCatalog.h"
#include "game/views/GameMenu.h"
#include "game/views/GameMenuPanel.h"
#include "game/views/StatisticsPanel.h"
#include "tests/game/views/Ink.h"
#include "tests/support/FrameSizes.h"

namespace {

using GameMenuDrawTest = PlayTest;

// Around every text of the mode block and the history, the machine below shows through
// only faintly: the counters, the mode plate and the lever's glowing labels stay well behind
// what the menu says. Measured as the change that hiding the machine makes to the pixels
// around each text.
TEST_F(GameMenuDrawTest, TheMachineShowsOnlyFaintlyBehindTheMenuTexts) {
    auto renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
    harness->setRenderer(renderer.get());
    // Every digit of the counter lit
    store->setInt(catalog::recordIndex(1), savekey::kGameCount, 123456);
    GameScene* game = startGame(1);
    harness->swipe({288, 915}, {288, 600}, 0.3);
    harness->advance(1.5);
    const mk::Image menu = ink::frame(*harness, *renderer);
    ink::keep(menu, "swipe-menu.png");
    std::vector<mk::Node*> machine;
    for (mk::Node* c : game->getChildren())
        if (c != game->getGameMenu())
            machine.push_back(c);
    for (mk::Node* n : machine) n->setVisible(false);
    const mk::Image alone = ink::frame(*harness, *renderer);
    for (mk::Node* n : machine) n->setVisible(true);

    std::vector<mk::Label*> texts;
    std::function<void(mk::Node*, bool)> walk = [&](mk::Node* n, bool inBlock) {
        for (mk::Node* c : n->getChildren()) {
            const bool block =
                inBlock || dynamic_cast<GameMenuPanel*>(c) || dynamic_cast<StatisticsPanel*>(c);
            if (auto* l = dynamic_cast<mk::Label*>(c); l && block)
                texts.push_back(l);
            walk(c, block);
        }
    };
    walk(game->getGameMenu(), false);
    ASSERT_GE(texts.size(), 6u);
    for (mk::Label* label : texts) {
        SCOPED_TRACE(label->getString());
        const ink::Box b = ink::inkOf(*harness, *renderer, label).box();
        ASSERT_FALSE(b.empty());
        std::vector<int> bleed;
        for (int y = std::max(0, b.y0 - 6); y <= std::min(1023, b.y1 + 6); ++y)
            for (int x = std::max(0, b.x0 - 6); x <= std::min(575, b.x1 + 6); ++x) {
                const auto* p = menu.pixel(x, y);
                const auto* q = alone.pixel(x, y);
                bleed.push_back(
                    (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) / 3);
            }
        std::sort(bleed.begin(), bleed.end());
        EXPECT_LE(bleed[bleed.size() * 9 / 10], 30);
    }
    harness->setRenderer(nullptr);
}

// The busiest machine the menu can open over: every digit of the counter lit, the lever held
// down. On every shape each text of the menu stands out from what is behind it by 4.5:1, the
// sheet's sides end in a rim where the screen is wider than the sheet, and on a tall phone the
// strip above the machine shows the hood, not a flat black band.
TEST_F(GameMenuDrawTest, EveryMenuTextReadsOverTheBusiestMachineOnEveryShape) {
    mk::Director* d = mk::Director::getInstance();
    atEachFrameSize(
        *harness, {{390, 844}, {360, 800}, {768, 1024}, {1366, 768}},
        [&](mk::Renderer& renderer, int w, int h) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            store->setInt64(0, "ゲーム数", 1234567);
            GameScene* game = startGame(0);
            fixTable(game, 0);
            harness->advance(1.5);
            const mk::Image before = ink::frame(*harness, renderer);
            const float leverUp = game->getLever()->getPositionY();
            hold(0.3);  // the press plays its one game; the lever stays down while it is held
            ASSERT_LT(game->getLever()->getPositionY(), leverUp);
            game->openGameMenu();
            harness->advance(1.5);
            GameMenu* menu = game->getGameMenu();
            ASSERT_NE(menu, nullptr);
            const mk::Image open = ink::frame(*harness, renderer);
            ink::keep(open, "menu-busy-" + std::to_string(w) + "x" + std::to_string(h) + ".png");

            const std::vector<mk::Label*> texts = labelsBelow(menu);
            ASSERT_GE(texts.size(), 8u);
            for (mk::Label* text : texts)
                EXPECT_GE(ink::textContrast(*harness, renderer, text), 4.5) << text->getString();

            // Where the screen is wider than the sheet, its sides are finished by a rim.
            const float pixelsPerPoint = d->getContentScale();
            for (const char* side : {"Swipe_Sheet_Rim_L", "Swipe_Sheet_Rim_R"}) {
                mk::Node* rim = harness->find(side);
                ASSERT_NE(rim, nullptr) << side;
                if (w * 1024 >= h * 768) {
                    EXPECT_GT(ink::inkOf(*harness, renderer, rim).count(),
                              static_cast<size_t>(h / 2))
                        << side;
                }
            }

            // On a tall phone the band above the machine keeps the hood it showed before the menu.
            const mk::Rect screen = d->getScreenRect();
            const int band = static_cast<int>((screen.maxY() - 1024) * pixelsPerPoint) - 1;
            long diff = 0, n = 0;
            for (int y = 0; y < band; ++y)
                for (int x = 0; x < w; ++x, ++n) {
                    const auto* p = open.pixel(x, y);
                    const auto* q = before.pixel(x, y);
                    diff += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                }
            if (n > 0) {
                EXPECT_LE(diff / n, 12) << "the band above the machine";
            }
            release();
        });
}

}  // namespace
