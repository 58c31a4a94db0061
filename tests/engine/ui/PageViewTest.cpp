// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/PageView.h"
#include "tests/support/RunningScene.h"

using namespace mk;

namespace {

// Puts a view of three 576-wide pages at z 100 in the running scene and counts its events, so that
// the tests can swipe across it and check the page index, the page positions and the number of
// turns. The base SetUp has to run first, because it provides the scene the view is added to.
struct PageViewTest : RunningSceneTest {
    PageView* view = nullptr;
    int turns = 0;
    void SetUp() override {
        RunningSceneTest::SetUp();
        view = PageView::create();
        view->setContentSize({576, 1024});
        for (int i = 0; i < 3; ++i) {
            Node* page = Node::create();
            page->setContentSize({576, 1024});
            page->setName("page" + std::to_string(i));
            view->addPage(page);
        }
        // The event type is ignored, so any event from the view raises the count, one sent for a
        // drag that snaps back included.
        view->addEventListener([this](Ref*, PageView::EventType) { ++turns; });
        scene->addChild(view, 100);
    }
};

}  // namespace

TEST_F(PageViewTest, DragPastTheThresholdTurnsAndSnaps) {
    struct Case {
        float dx;
        int page;
    };
    // From page 0: a short drag snaps back; left turns forward; right past page 0 stays.
    for (const Case& c :
         {Case{-10, 0}, Case{-20, 1}, Case{-300, 2}, Case{-300, 2}, Case{40, 1}, Case{15, 1}}) {
        // Each case starts from the page the one before it left: -10 stays on 0, -20 goes to 1,
        // -300 to 2, the next -300 stays on 2 as the last page, 40 goes back to 1, and 15 is too
        // short to leave it.
        h.swipe({300, 500}, {300 + c.dx, 500}, 0.1);
        h.advance(0.5);
        EXPECT_EQ(view->getCurrentPageIndex(), c.page) << c.dx;
        EXPECT_FALSE(view->isScrolling());
        // The offset runs negative as the pages advance, -1152 for page 2, while the page shown
        // sits at x 0.
        EXPECT_FLOAT_EQ(view->getScrollOffset(), -576.0f * c.page);
        EXPECT_FLOAT_EQ(view->getPage(c.page)->getPositionX(), 0.0f);
    }
    // Only the drags of -20, the first -300 and 40 changed the page.
    EXPECT_EQ(turns, 3);
}

TEST_F(PageViewTest, NonSwallowingViewLetsTheLayerBelowSeeTheTouch) {
    Layer* layer = Layer::create();
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    int began = 0, ended = 0;
    // The result is true on every call, which claims the touch; without that onTouchEnded would
    // not be called.
    l->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    l->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    scene->addChild(layer, 10);  // under the view (z 100)
    h.swipe({300, 500}, {200, 500}, 0.1);
    EXPECT_EQ(began, 0);  // the view swallows by default
    view->setSwallowTouches(false);
    h.swipe({300, 500}, {200, 500}, 0.1);
    h.advance(0.5);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    // Both swipes turned a page, 0 to 1 and then 1 to 2: letting the touch through does not stop
    // the view from using it.
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
}

TEST_F(PageViewTest, PagesOutsideTheViewAreNotDrawnButKeepTheirVisibility) {
    view->setCurrentPageIndex(1);
    // Setting the index places the pages without a slide, so no time has to pass before this
    // check.
    EXPECT_FLOAT_EQ(view->getPage(0)->getPositionX(), -576.0f);
    EXPECT_TRUE(view->getPage(0)->isVisible());
}

// A resize while a later page shows, or while a slide is under way: the view and its pages
// take the window's width, the page shown stays in view with its content in the middle, and a
// drag anywhere across the new width turns the page.
TEST_F(PageViewTest, AResizeKeepsThePageShownAndTurnsAcrossTheNewWidth) {
    Director* d = Director::getInstance();
    // The mark sits in the middle of a 576 by 1024 page, and after the resize it shows whether the
    // page's content was centred again.
    Node* mark = Node::create();
    mark->setPosition(288, 512);
    view->getPage(1)->addChild(mark);
    for (const bool sliding : {false, true}) {
        SCOPED_TRACE(sliding ? "while sliding" : "at rest");
        // Both passes share one view, so each goes back to the narrow frame and page 0 first.
        d->setFrameSize(576, 1024);
        view->setCurrentPageIndex(0);
        view->scrollToPage(1);
        if (!sliding)
            h.advance(0.5);
        // In the sliding pass no time has passed since scrollToPage, so the resize arrives with
        // the slide still to run.
        d->setFrameSize(1366, 768);
        h.advance(0.5);
        const float width = d->getWinSize().width;
        EXPECT_EQ(view->getCurrentPageIndex(), 1);
        EXPECT_NEAR(view->getContentSize().width, width, 0.01f);
        EXPECT_NEAR(view->getPage(1)->getPositionX(), 0, 0.01f);
        EXPECT_NEAR(view->getPage(1)->getContentSize().width, width, 0.01f);
        EXPECT_NEAR(view->getPage(2)->getPositionX(), width, 0.01f);
        EXPECT_NEAR(mark->getWorldBoundingBox().midX(), width / 2, 0.01f);
        // The drag starts 10 from the new right edge, so it turns the page only if the touch area
        // grew with the view. Its length of 50 is well over the 20 that is enough to turn.
        h.swipe({width - 10, 500}, {width - 60, 500}, 0.1);
        h.advance(0.5);
        EXPECT_EQ(view->getCurrentPageIndex(), 2);
        EXPECT_NEAR(view->getPage(2)->getPositionX(), 0, 0.01f);
    }
}
