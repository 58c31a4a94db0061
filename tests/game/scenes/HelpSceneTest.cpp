// SPDX-License-Identifier: MIT
#include "game/scenes/HelpScene.h"

#include <cstdlib>
#include <fstream>

#include "HelpFixture.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/PageView.h"
#include "game/platform/Links.h"

using mk::Vec2;

namespace {

// Plays simulated fingers against the help view and checks whether each touch closes it, turns a
// page or opens a link. open() hangs a new view on the owner and waits until it has faded in; the
// tests then send touches through the harness and let time pass by hand. The outcome is read from
// the close callback's counter, the current page, the recorded links and touchesBelow, which must
// stay at 0 while the view covers the title.
class HelpSceneTest : public HelpTest {
protected:
    HelpScene* open() {
        help = HelpScene::create();
        owner->addChild(help, 10);
        // The counter is not reset here, so a test that opens the view several times has to set it
        // to 0 itself.
        help->setOnClosed([this] { ++reports; });
        harness->advance(0.5);  // the fade-in
        return help;
    }
    mk::PageView* pages() const { return help->getPageView(); }
    // Whether a help layer still hangs on the owner (the layer is freed once it has gone).
    bool helpIsOpen() const {
        // Searches the owner's children instead of asking help, which points to a freed layer once
        // the view has closed.
        for (mk::Node* child : owner->getChildren())
            if (dynamic_cast<HelpScene*>(child))
                return true;
        return false;
    }
    // Down at `start`, one frame per move to each offset from it, up at the last one.
    void trace(Vec2 start, const std::vector<Vec2>& offsets, int finger = 0) {
        // With no offsets the finger goes up where it came down, which makes a still tap one frame
        // long.
        harness->touchDown(start, finger);
        Vec2 at = start;
        for (Vec2 d : offsets) {
            harness->step();
            // Offsets count from the start and not from the previous point: -30 followed by -8 is
            // a move back of 22 points.
            at = start + d;
            harness->touchMove(at, finger);
        }
        harness->step();
        harness->touchUp(at, finger);
    }
    // Relies on the picture being the first child of the last page, as the link areas are children
    // of the picture. Gives null if no child has the tag.
    mk::Node* linkArea(int tag) const {
        return pages()->getPage(4)->getChildren().front()->getChildByTag(tag);
    }

    // Not retained, so it must not be used after a close has run its fade.
    HelpScene* help = nullptr;
    int reports = 0;  // times the view reported
};

TEST_F(HelpSceneTest, MovementBeforeReleaseDecidesBetweenClosingAndPaging) {
    const Vec2 centre(288, 512);
    struct Case {
        const char* what;
        std::vector<Vec2> moves;
        bool closes;
        int page;  // the page shown afterwards
    };
    // The distance from the start at the last move decides, not the farthest point reached: away
    // 30 and back to 8 still closes. The limit is 16 points after truncation, so 15.9 counts as 15
    // and closes while 16 does not. A vertical move of 16 keeps the view open but turns no page.
    const Case cases[] = {
        {"a still tap", {}, true, 0},
        {"10 points sideways", {{-5, 0}, {-10, 0}}, true, 0},
        {"15.9 points truncate below the slop", {{-15.9f, 0}}, true, 0},
        {"16 points up", {{0, 8}, {0, 16}}, false, 0},
        {"a 20 point swipe pages", {{-10, 0}, {-20, 0}}, false, 1},
        {"away 30 and back to 8", {{-15, 0}, {-30, 0}, {-8, 0}}, true, 0},
        {"back near the start, then away again", {{-30, 0}, {-8, 0}, {-25, 0}}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports = 0;
        open();
        trace(centre, c.moves);
        harness->advance(0.4);
        EXPECT_EQ(reports, c.closes ? 1 : 0);
        if (!c.closes) {
            EXPECT_EQ(pages()->getCurrentPageIndex(), c.page);
            // A view that stayed open is taken away by hand, or it would still lie on the owner
            // when the next row opens its own.
            help->removeFromParent();
        } else {
            EXPECT_FALSE(helpIsOpen());  // faded and gone
        }
        harness->step();
    }
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(HelpSceneTest, FivePagesNumberedWithTheLinksOnlyOnTheLast) {
    open();
    ASSERT_EQ(pages()->getPages().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        mk::Node* page = pages()->getPage(i);
        std::string picture, number;
        mk::Node* pictureNode = nullptr;
        for (mk::Node* child : page->getChildren()) {
            if (auto* s = dynamic_cast<mk::Sprite*>(child)) {
                picture = s->getImageName();
                pictureNode = s;
            }
            if (auto* l = dynamic_cast<mk::Label*>(child))
                number = l->getString();
        }
        // Pages count from 0 but pictures and numbers from 1: index 0 shows Help-01.png and 1/5.
        EXPECT_EQ(picture, "Help-0" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(number, std::to_string(i + 1) + "/5");
        // Has to stop the test here, as the lines below go through the pointer.
        ASSERT_NE(pictureNode, nullptr);
        const bool last = i == 4;
        EXPECT_EQ(pictureNode->getChildByTag(35) != nullptr, last);
        EXPECT_EQ(pictureNode->getChildByTag(36) != nullptr, last);
    }
}

TEST_F(HelpSceneTest, LinkAreasOpenTheirPagesWithoutClosing) {
    open();
    pages()->setCurrentPageIndex(4);
    harness->step();
    mk::Node* first = linkArea(35);
    mk::Node* second = linkArea(36);
    ASSERT_TRUE(first && second);

    harness->touchDown(mk::Harness::centreOf(first));
    harness->step();
    // The area turns grey while held and white again on release.
    EXPECT_EQ(first->getColor(), (mk::Color3B{128, 128, 128}));
    harness->touchUp(mk::Harness::centreOf(first));
    EXPECT_EQ(first->getColor(), (mk::Color3B{255, 255, 255}));
    // Follows the first link at once and still opens, so the one second block belongs to each link
    // by itself.
    harness->tap(mk::Harness::centreOf(second));
    harness->advance(1.1);
    harness->tap(mk::Harness::centreOf(first));  // free again after its second

    EXPECT_EQ(linksOpened(), (std::vector<std::string>{Links::kMakerSocial1, Links::kMakerSocial2,
                                                       Links::kMakerSocial1}));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(HelpSceneTest, ALinkTouchedTwiceWithinASecondOpensOnce) {
    open();
    pages()->setCurrentPageIndex(4);
    harness->step();
    const Vec2 at = mk::Harness::centreOf(linkArea(36));
    harness->tap(at);
    harness->advance(0.5);
    harness->tap(at);
    // Now 1.1 s after the first tap but just 0.6 s after the second. That the next tap opens the
    // link shows that a blocked tap does not start the second anew.
    harness->advance(0.6);
    EXPECT_EQ(linksOpened(), std::vector<std::string>{Links::kMakerSocial2});
    // The blocked area still takes the touch, so the second tap does not close the help.
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(helpIsOpen());
    harness->tap(at);  // free again
    EXPECT_EQ(linksOpened(),
              (std::vector<std::string>{Links::kMakerSocial2, Links::kMakerSocial2}));
}

TEST_F(HelpSceneTest, ClosingReportsOnceAndSwitchesTheLinksOff) {
    open();
    pages()->setCurrentPageIndex(4);
    harness->step();
    auto* first = dynamic_cast<mk::Button*>(linkArea(35));
    ASSERT_NE(first, nullptr);
    // Without its own reference the button would be freed with the view, and the later use of it
    // would touch freed memory. The release() at the end balances this.
    first->retain();  // kept to look at after the help is gone
    harness->tap(Vec2(288, 300));
    EXPECT_EQ(reports, 1);
    // Checked right after the tap, so the links have to go off as the close begins and not when
    // the fade ends.
    EXPECT_FALSE(first->isTouchEnabled());
    harness->tap(Vec2(288, 300));  // during the fade
    harness->tap(mk::Harness::centreOf(first));
    harness->advance(0.4);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(linksOpened().empty());
    EXPECT_FALSE(helpIsOpen());
    first->release();
}

TEST_F(HelpSceneTest, ASecondFingerNeitherClosesNorReachesTheTitle) {
    open();
    const Vec2 start(400, 512);
    harness->touchDown(start, 0);
    harness->step();
    // Still below the 16 points at which a touch stops being a tap, so the second finger comes
    // down while the first could yet become either.
    harness->touchMove(start + Vec2(-12, 0), 0);
    harness->tap(Vec2(100, 100), 1);  // a still tap by another finger mid-swipe
    harness->step();
    // The first finger carries on to 40 points from its start, and its swipe must still turn the
    // page.
    harness->touchMove(start + Vec2(-40, 0), 0);
    harness->step();
    harness->touchUp(start + Vec2(-40, 0), 0);
    harness->advance(0.4);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(pages()->getCurrentPageIndex(), 1);
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(HelpSceneTest, ACancelledSwipeLeavesTheNextTouchATap) {
    open();
    harness->touchDown(Vec2(288, 512));
    harness->step();
    // 38 points away, well past the tap limit. The cancel has to forget this movement, or the
    // still tap that follows would not close the view.
    harness->touchMove(Vec2(250, 512));
    harness->touchCancel();
    harness->step();
    harness->tap(Vec2(288, 512));
    EXPECT_EQ(reports, 1);
}

// Draws the first and the last page as the player sees them; with MK_SHOTS_DIR set the frames
// are also written there as PNG for a look by eye.
TEST_F(HelpSceneTest, PagesAreDrawnOverTheCurtain) {
    mk::sdl::SoftwareRenderer renderer(576, 1024);
    harness->setRenderer(&renderer);
    open();
    auto grab = [&](const char* name) {
        // The step draws the frame, so a page set just before is in the pixels that are read.
        harness->step();
        mk::Image frame = renderer.readPixels();
        if (const char* dir = std::getenv("MK_SHOTS_DIR")) {
            std::string png;
            // The encoder is an optional service and can fail; either way no file is written and
            // the checks on the pixels still run.
            if (mk::mediaServices().encodePng && mk::mediaServices().encodePng(frame, png))
                std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << png;
        }
        return frame;
    };
    // The page number is yellow: somewhere on its row there is red and green but no blue.
    auto yellowOnNumberRow = [](const mk::Image& image) {
        // Image rows count down from the top, so a height of 160 points becomes row 864.
        const int row = 1024 - 160;
        // 36 columns around the middle of the 576 wide frame, 288, where the number stands.
        for (int x = 270; x < 306; ++x) {
            const std::uint8_t* p = image.pixel(x, row);
            if (p[0] > 200 && p[1] > 200 && p[2] < 80)
                return true;
        }
        return false;
    };
    mk::Image first = grab("help-page1.png");
    EXPECT_TRUE(yellowOnNumberRow(first));
    pages()->setCurrentPageIndex(4);
    mk::Image last = grab("help-page5.png");
    EXPECT_TRUE(yellowOnNumberRow(last));
    // The renderer lives on this function's stack, so the harness has to let go of it before the
    // test returns.
    harness->setRenderer(nullptr);
}

}  // namespace
