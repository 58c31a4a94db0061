// SPDX-License-Identifier: MIT
// Small text on the smallest phones the game is made for (360 pixels wide and up): every text
// of the statistics page, its luck chart included, is 11 pixels or more and stands out from
// what is behind it by 4.5:1, measured on frames drawn by the software renderer. (The
// settings' captions are painted into their pictures, at 18 points or more.) Set MK_SHOTS_DIR
// to keep the frames.
#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "game/views/ListView.h"
#include "tests/game/views/Ink.h"
#include "tests/game/views/ViewFixture.h"
#include "tests/support/FrameSizes.h"

namespace {

class SmallTextDrawTest : public ViewTest {};

TEST_F(SmallTextDrawTest, EveryTextIsElevenPixelsAndStandsOutOnPhones) {
    // A history with freezes, so that the luck chart has its marks and their labels.
    store->setInt64(0, "総回転数", 98765432);
    store->setInt64(0, "ゲーム数", 30000);
    store->setInt(0, "フリーズ回数", 2);
    store->setInt(0, "最短", 100);
    store->setInt(0, "最長", 20000);
    struct Screen {
        const char* name;
        std::function<mk::Node*()> open;
    };
    const Screen screens[] = {
        {"statistics",
         [this] {
             auto* v = ListView::create();
             owner->addChild(v, 10);
             v->createView(ListView::Content::Statistics);
             return static_cast<mk::Node*>(v);
         }},
    };
    mk::Director* d = mk::Director::getInstance();
    atEachFrameSize(*harness, {{390, 844}, {360, 800}}, [&](mk::Renderer& renderer, int w, int h) {
        for (const Screen& s : screens) {
            SCOPED_TRACE(testing::Message() << s.name << " at " << w << "x" << h);
            owner->removeAllChildren();
            mk::Node* view = s.open();
            harness->advance(1.6);
            ink::keep(ink::frame(*harness, renderer), ink::shotName("small-text", s.name, w, h));
            const std::vector<mk::Label*> texts = labelsBelow(view);
            ASSERT_GE(texts.size(), 3u);
            for (mk::Label* text : texts) {
                if (!text->isVisible() || text->getString().empty())
                    continue;
                const mk::AffineTransform t = text->getNodeToWorldTransform();
                const float pixels = text->getFontSize() * d->getContentScale() *
                                     std::min(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
                EXPECT_GE(pixels, 11.0f) << text->getString();
                EXPECT_GE(ink::textContrast(*harness, renderer, text), 4.5) << text->getString();
            }
        }
    });
}

}  // namespace
