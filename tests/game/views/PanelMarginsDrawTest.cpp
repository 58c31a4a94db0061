// SPDX-License-Identifier: MIT
// The title's panels drawn by the software renderer on phones (narrower than 9:16): each keeps
// a margin of 8 points from the screen's sides, and the list's plate reaches below its CLOSE
// button, so that nothing of the title shows between them. Set MK_SHOTS_DIR to keep the frames.
#include <functional>
#include <string>

#include "game/scenes/HelpScene.h"
#include "game/views/ConfigView.h"
#include "game/views/ListView.h"
#include "tests/game/views/Ink.h"
#include "tests/game/views/ViewFixture.h"
#include "tests/support/FrameSizes.h"

namespace {

class PanelMarginsDrawTest : public ViewTest {};

TEST_F(PanelMarginsDrawTest, PanelsKeepAMarginOnPhonesAndCoverTheScreenDownToTheirCloseButton) {
    struct Panel {
        const char* name;
        std::function<void()> open;
        std::vector<const char*> parts;  // the nodes that draw the panel's plates
        const char* close;               // a close button the plate must reach below, if any
    };
    const Panel panels[] = {
        {"modes",
         [this] {
             auto* v = ListView::create();
             owner->addChild(v, 10);
             v->createView(ListView::Content::ModeSelect);
         },
         {"Dodai"},
         "BTN_CLOSE"},
        {"statistics",
         [this] {
             auto* v = ListView::create();
             owner->addChild(v, 10);
             v->createView(ListView::Content::Statistics);
         },
         {"Dodai"},
         "BTN_CLOSE"},
        {"settings",
         [this] {
             auto* v = ConfigView::create();
             owner->addChild(v, 10);
             v->create_Se_Tip();
             v->create_Bgm_Tip();
         },
         {"PANEL_CONFIG1", "PANEL_CONFIG2"},
         nullptr},
        {"help", [this] { owner->addChild(HelpScene::create(), 10); }, {"HelpPages"}, nullptr},
    };
    mk::Director* d = mk::Director::getInstance();
    atEachFrameSize(*harness, {{390, 844}, {360, 800}}, [&](mk::Renderer& renderer, int w, int h) {
        const float pixelsPerPoint = d->getContentScale();
        const int margin = static_cast<int>(8 * pixelsPerPoint);
        for (const Panel& p : panels) {
            SCOPED_TRACE(testing::Message() << p.name << " at " << w << "x" << h);
            owner->removeAllChildren();
            p.open();
            harness->advance(1.6);
            ink::keep(ink::frame(*harness, renderer), ink::shotName("panel", p.name, w, h));
            for (const char* part : p.parts) {
                mk::Node* node = harness->find(part);
                ASSERT_NE(node, nullptr) << part;
                const ink::Box box = ink::inkOf(*harness, renderer, node).box();
                ASSERT_FALSE(box.empty()) << part;
                EXPECT_GE(box.x0, margin) << part << " reaches the left edge";
                EXPECT_LE(box.x1, w - 1 - margin) << part << " reaches the right edge";
                if (p.close) {
                    const mk::Rect button = harness->find(p.close)->getWorldBoundingBox();
                    const float bottomRow =
                        (d->getScreenRect().maxY() - button.minY()) * pixelsPerPoint;
                    EXPECT_GE(box.y1, bottomRow) << part << " ends above its close button's bottom";
                }
            }
        }
    });
}

}  // namespace
