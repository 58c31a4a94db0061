// SPDX-License-Identifier: MIT
// How much a freeze flashes, measured on the frames the player sees: the screen is cut into a
// 4 x 4 grid, each cell's brightness is followed frame by frame, and a change is a swing of a
// tenth of full brightness or more, up or down (a fade counts once, however long it takes).
#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include "PlayFixture.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "game/play/FreezeView.h"
#include "game/views/ResultView.h"

namespace {

constexpr int kGrid = 4;
constexpr double kSwing = 255 * 0.10;
constexpr double kFullContrast = 255 * 0.5;

struct Change {
    double at;
    double size;
};

// Follows one cell: the last turning point and the way the brightness is going.
struct Cell {
    bool started = false;
    double extreme = 0;
    int way = 0;
    std::vector<Change> changes;

    void see(double t, double v) {
        if (!started) {
            started = true;
            extreme = v;
            return;
        }
        const double moved = v - extreme;
        if (way != 0 && (moved > 0) == (way > 0)) {
            extreme = v;  // the same change goes on
            changes.back().size += std::abs(moved);
        } else if (std::abs(moved) >= kSwing) {
            way = moved > 0 ? 1 : -1;
            extreme = v;
            changes.push_back({t, std::abs(moved)});
        }
    }
};

struct Measure {
    int mostChangesInASecond = 0;         // in any one cell
    int cellsFlashingAtFullContrast = 0;  // at once: within one second, a swing there and back
};

class FlashTest : public PlayTest {
protected:
    std::array<Cell, kGrid * kGrid> cells;

    void look(const mk::Image& frame) {
        const double t = harness->time();
        for (int cy = 0; cy < kGrid; ++cy) {
            for (int cx = 0; cx < kGrid; ++cx) {
                double sum = 0;
                int n = 0;
                for (int y = cy * frame.height / kGrid; y < (cy + 1) * frame.height / kGrid;
                     y += 4) {
                    for (int x = cx * frame.width / kGrid; x < (cx + 1) * frame.width / kGrid;
                         x += 4) {
                        const std::uint8_t* p = frame.pixel(x, y);
                        sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
                        ++n;
                    }
                }
                cells[cy * kGrid + cx].see(t, sum / n);
            }
        }
    }

    // From the lever to three seconds into the result: the freeze, its telop, the tap and the
    // white fade, and the result's rays.
    Measure playAFreeze(bool fewerFlashes) {
        store->setBool(savekey::kSettingsRecord, savekey::kReduceFlashes, fewerFlashes);
        store->setLeverSetting(LeverSetting::OneGame);
        mk::sdl::SoftwareRenderer renderer(288, 512);
        harness->setRenderer(&renderer);
        GameScene* game = startGame(1);
        fixTable(game, 2);
        harness->touchDown(lever());
        harness->step();
        release();
        double telopAt = -1, tapped = -1;
        for (int frame = 0; frame < 45 * 14; ++frame) {
            harness->step();
            look(renderer.readPixels());
            FreezeView* freeze = game->getFreezeView();
            if (tapped < 0 && freeze && freeze->getTelop()) {
                // A second of the telop, then the tap.
                if (telopAt < 0)
                    telopAt = harness->time();
                if (harness->time() - telopAt > 1.0) {
                    harness->tap(mk::Vec2(288, 512));
                    tapped = harness->time();
                }
            }
            if (tapped > 0 && harness->time() - tapped > 4.0)
                break;
        }
        harness->setRenderer(nullptr);
        EXPECT_GT(tapped, 0) << "the freeze came and took the tap";
        EXPECT_NE(game->getResultView(), nullptr);

        Measure m;
        // When a cell swung there and back at full contrast, and which cell it was.
        std::vector<std::pair<double, int>> fullFlashes;
        for (int k = 0; k < kGrid * kGrid; ++k) {
            const Cell& c = cells[k];
            for (std::size_t i = 0; i < c.changes.size(); ++i) {
                std::size_t j = i;
                while (j < c.changes.size() && c.changes[j].at - c.changes[i].at < 1.0) ++j;
                m.mostChangesInASecond = std::max(m.mostChangesInASecond, static_cast<int>(j - i));
            }
            for (std::size_t i = 0; i + 1 < c.changes.size(); ++i)
                if (c.changes[i].size >= kFullContrast && c.changes[i + 1].size >= kFullContrast &&
                    c.changes[i + 1].at - c.changes[i].at < 1.0)
                    fullFlashes.push_back({c.changes[i].at, k});
        }
        std::sort(fullFlashes.begin(), fullFlashes.end());
        for (std::size_t i = 0; i < fullFlashes.size(); ++i) {
            std::set<int> together;
            for (std::size_t j = i;
                 j < fullFlashes.size() && fullFlashes[j].first - fullFlashes[i].first < 1.0; ++j)
                together.insert(fullFlashes[j].second);
            m.cellsFlashingAtFullContrast =
                std::max(m.cellsFlashingAtFullContrast, static_cast<int>(together.size()));
        }
        return m;
    }
};

}  // namespace

// Today's freeze flashes the whole screen white several times within its first second and
// blinks its telop ten times a second: the measure sees that, so it can see a fault.
TEST_F(FlashTest, TheFreezeAsItAlwaysWasFlashesTheWholeScreen) {
    const Measure m = playAFreeze(false);
    EXPECT_GT(m.mostChangesInASecond, 3);
    EXPECT_GT(m.cellsFlashingAtFullContrast, kGrid * kGrid / 4);
}

// With fewer flashes no part of the screen changes more than three times a second, and no
// flash at full contrast covers more than a quarter of it; the freeze keeps its moments.
TEST_F(FlashTest, WithFewerFlashesNoPartChangesMoreThanThriceASecond) {
    const Measure m = playAFreeze(true);
    EXPECT_LE(m.mostChangesInASecond, 3);
    EXPECT_LE(m.cellsFlashingAtFullContrast, kGrid * kGrid / 4);
    EXPECT_EQ(plays("result0"), 1) << "the result music after the tap, as always";
}
