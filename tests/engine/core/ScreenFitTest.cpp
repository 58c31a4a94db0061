// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using namespace mk;

namespace {

// A 576-point column anchored at its bottom centre in the middle of the window, as screens
// place their content.
LayerColor* column() {
    LayerColor* c = LayerColor::create(Color4B(0, 0, 0, 0), 576, 1024);
    c->setAnchorPoint(Vec2(0.5f, 0));
    c->setPosition(Director::getInstance()->getWinSize().width / 2, 0);
    return c;
}

}  // namespace

// From 9:16 up the height is fixed; below it the 576-point safe width is, and the screen then
// reaches above and below the 1024-point window by the same band.
TEST(ScreenFit, NarrowScreensKeepTheSafeWidthAndCentreTheDesignHeight) {
    struct Case {
        int w, h;
        float windowW, screenH;
    };
    for (const Case& c : {Case{576, 1024, 576, 1024}, Case{768, 1024, 768, 1024},
                          Case{1366, 768, 1821.333f, 1024}, Case{480, 1024, 576, 1228.8f},
                          Case{390, 844, 576, 1246.523f}, Case{1080, 2400, 576, 1280}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Harness h({c.w, c.h});
        Director* d = Director::getInstance();
        EXPECT_NEAR(d->getWinSize().width, c.windowW, 1e-2);
        EXPECT_FLOAT_EQ(d->getWinSize().height, 1024);
        const Rect screen = d->getScreenRect();
        EXPECT_NEAR(screen.size.height, c.screenH, 1e-2);
        EXPECT_NEAR(screen.minY() + screen.maxY(), 1024, 1e-2) << "the window is centred";
        EXPECT_NEAR(d->getContentScale() * screen.size.width, c.w, 1e-2) << "square pixels";
        // The frame's corners, y down, are the screen's.
        const Vec2 topLeft = d->screenToPoint(0, 0, c.w, c.h);
        const Vec2 bottomRight = d->screenToPoint(c.w, c.h, c.w, c.h);
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, screen.maxY(), 1e-2);
        EXPECT_NEAR(bottomRight.x, screen.maxX(), 1e-2);
        EXPECT_NEAR(bottomRight.y, screen.minY(), 1e-2);
    }
}

TEST(ScreenFit, WithoutASafeWidthTheHeightStaysFixed) {
    Harness h({480, 1024});
    Director* d = Director::getInstance();
    d->setSafeWidth(0);
    d->setFrameSize(480, 1024);
    EXPECT_NEAR(d->getWinSize().width, 480, 1e-3);
    EXPECT_EQ(d->getScreenRect(), Rect(0, 0, 480, 1024));
}

// A resize lays the running scene out again: every column, in the scene's own layer and in an
// overlay over it, stays centred on the new width, and a cover that fills the screen's height
// still fills it when the screen grows taller than the window. A flash that fills the screen's
// width reaches both edges from inside a column too, and what it holds stays in its middle.
TEST(ScreenFit, AResizeKeepsEveryColumnCentredAndCoversFillingTheScreen) {
    Harness h({576, 1024});
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    Layer* screen = Layer::create();
    scene->addChild(screen);
    LayerColor* own = column();
    screen->addChild(own);
    Layer* overlay = Layer::create();
    screen->addChild(overlay, 10);
    LayerColor* overlayColumn = column();
    overlay->addChild(overlayColumn);
    LayerColor* cover = LayerColor::create(Color4B(0, 0, 0, 255), 768, 1024);
    cover->setAnchorPoint(Vec2(0.5f, 0));
    cover->setPosition(d->getWinSize().width / 2, 0);
    cover->setFillsScreenHeight(true);
    overlay->addChild(cover);
    LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 255), 768, 1024);
    flash->setIgnoreAnchorPointForPosition(false);
    flash->setAnchorPoint(Vec2(0.5f, 0.5f));
    flash->setPosition(288, 512);
    flash->setFillsScreenHeight(true);
    flash->setFillsScreenWidth(true);
    Node* mark = Node::create();
    mark->setPosition(384, 512);
    flash->addChild(mark);
    own->addChild(flash);
    d->runWithScene(scene);
    h.step();

    for (const Vec2 frame : {Vec2(1366, 768), Vec2(480, 1024), Vec2(768, 1024), Vec2(390, 844)}) {
        SCOPED_TRACE(testing::Message() << frame.x << "x" << frame.y);
        d->setFrameSize(frame.x, frame.y);
        h.step();
        const float middle = d->getWinSize().width / 2;
        for (const Node* c : {static_cast<Node*>(own), static_cast<Node*>(overlayColumn)}) {
            EXPECT_NEAR(c->getWorldBoundingBox().midX(), middle, 1e-2);
            EXPECT_NEAR(c->getWorldBoundingBox().minY(), 0, 1e-3);
        }
        EXPECT_NEAR(overlay->getContentSize().width, d->getWinSize().width, 1e-2);
        const Rect box = cover->getWorldBoundingBox();
        EXPECT_NEAR(box.midX(), middle, 1e-2);
        EXPECT_NEAR(box.minY(), d->getScreenRect().minY(), 1e-2);
        EXPECT_NEAR(box.maxY(), d->getScreenRect().maxY(), 1e-2);
        const Rect lit = flash->getWorldBoundingBox();
        EXPECT_NEAR(lit.minX(), 0, 1e-2);
        EXPECT_NEAR(lit.maxX(), d->getScreenRect().maxX(), 1e-2);
        EXPECT_NEAR(lit.minY(), d->getScreenRect().minY(), 1e-2);
        EXPECT_NEAR(mark->convertToWorldSpace(Vec2()).x, middle, 1e-2);
    }
}
