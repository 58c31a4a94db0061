// SPDX-License-Identifier: MIT
// The result screen drawn by the software renderer with the real pictures and fonts. Its rays
// lie above the black texts and pulse and turn for ever; the texts must stay legible through
// all of it. Set MK_SHOTS_DIR to keep the frames measured.
#include <algorithm>
#include <cstdio>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "game/savedata/SaveKeys.h"
#include "game/views/ResultView.h"
#include "tests/game/views/Ink.h"
#include "tests/game/views/ViewFixture.h"

namespace {

class ResultViewDrawTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
        harness->setRenderer(renderer.get());
    }
    void TearDown() override {
        harness->setRenderer(nullptr);
        ViewTest::TearDown();
    }

    // The widest texts the screen shows: the longest odds name and a seven-digit count.
    ResultView* openStarted() {
        ResultView* view = ResultView::create({.oddsId = 17, .games = 1234567, .mode = 17});
        owner->addChild(view);
        view->start();
        harness->advance(1.1);  // the white cover has gone
        return view;
    }

    std::unique_ptr<mk::sdl::SdlRenderer> renderer;
};

// Over one whole cycle of the rays (their opacity pulses in 2 s; their pattern repeats every
// 1.03 s of their turn), the core of every text keeps a contrast of at least 7:1 against the
// light background around it, and no text runs off the screen.
TEST_F(ResultViewDrawTest, TextsStayLegibleThroughTheRaysWholeCycle) {
    ResultView* view = openStarted();
    mk::Node* rays = harness->find("Radiation");
    ASSERT_NE(rays, nullptr);
    const std::vector<mk::Label*> texts = labelsBelow(view);
    ASSERT_EQ(texts.size(), 4u);

    // Where each text leaves ink, measured without the rays; the core is the solid inside of
    // the glyphs, the surround is the rest of the text's box a few pixels clear of any ink.
    struct Text {
        std::string s;
        ink::Mask ink;
        ink::Box box;
        std::vector<int> core, surround;
        double worst = 21;
    };
    std::vector<Text> measured;
    rays->setVisible(false);
    const mk::Image plain = ink::frame(*harness, *renderer);
    for (mk::Label* label : texts) {
        Text t{label->getString(), ink::inkOf(*harness, *renderer, label), {}, {}, {}};
        t.box = t.ink.box();
        ASSERT_FALSE(t.box.empty()) << t.s;
        EXPECT_GE(t.box.x0, 4) << t.s << " runs off the left edge";
        EXPECT_LE(t.box.x1, 576 - 5) << t.s << " runs off the right edge";
        for (int y = t.box.y0; y <= t.box.y1; ++y)
            for (int x = t.box.x0; x <= t.box.x1; ++x) {
                bool nearInk = false;
                for (int dy = -3; dy <= 3 && !nearInk; ++dy)
                    for (int dx = -3; dx <= 3 && !nearInk; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        nearInk = xx >= 0 && yy >= 0 && xx < 576 && yy < 1024 && t.ink.at(xx, yy);
                    }
                const int i = y * 576 + x;
                if (t.ink.at(x, y) && ink::luminance(plain.pixel(x, y)) < 0.01)
                    t.core.push_back(i);
                else if (!nearInk)
                    t.surround.push_back(i);
            }
        ASSERT_GT(t.core.size(), 50u) << t.s;
        ASSERT_GT(t.surround.size(), 50u) << t.s;
        measured.push_back(std::move(t));
    }
    rays->setVisible(true);

    auto percentile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * (v.size() - 1))];
    };
    for (int f = 0; f < 92; ++f) {
        const mk::Image image = ink::frame(*harness, *renderer);
        if (f % 23 == 0)
            ink::keep(image, "result-rays-" + std::to_string(f) + ".png");
        for (Text& t : measured) {
            std::vector<double> core, surround;
            for (int i : t.core) core.push_back(ink::luminance(&image.rgba[i * 4u]));
            for (int i : t.surround) surround.push_back(ink::luminance(&image.rgba[i * 4u]));
            // The lighter tenth of the ink against the typical background: a wash over part
            // of a text counts, a stray bright pixel of the rays does not.
            const double c = ink::contrast(percentile(core, 0.9), percentile(surround, 0.5));
            t.worst = std::min(t.worst, c);
        }
    }
    for (const Text& t : measured) {
        std::printf("%-18s worst contrast %.1f\n", t.s.c_str(), t.worst);
        EXPECT_GE(t.worst, 7.0) << t.s;
    }
}

// The rays are drawn at half scale like every picture: as they turn, their square (800
// pixels, 400 points) stays inside the 576-point column even at 45 degrees.
TEST_F(ResultViewDrawTest, TheRaysTurnInsideTheColumn) {
    harness->setRenderer(nullptr);  // only geometry here
    openStarted();
    mk::Node* rays = harness->find("Radiation");
    ASSERT_NE(rays, nullptr);
    float widest = 0;
    for (int i = 0; i < 12; ++i) {
        const mk::Rect box = rays->getWorldBoundingBox();
        widest = std::max(widest, box.size.width);
        EXPECT_GE(box.minX(), 0) << "at " << harness->time() << " s";
        EXPECT_LE(box.maxX(), 576) << "at " << harness->time() << " s";
        harness->advance(28.8 / 12 / 2);  // from 0 to 180 degrees
    }
    EXPECT_GT(widest, 400 * 1.4f);  // it did turn through 45 degrees
}

}  // namespace
