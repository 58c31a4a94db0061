// SPDX-License-Identifier: MIT
#include "game/views/PromoAppsStrip.h"

#include "GameMenuFixture.h"
#include "game/platform/Links.h"

using mk::Vec2;

namespace {

// The strip centred at (288, 500): icons at x 75 + 142 i, y 480; the backdrop across the top.
class PromoAppsStripTest : public SwipeTest {
protected:
    // The base SetUp comes first because it provides the owner and the harness used here.
    void SetUp() override {
        SwipeTest::SetUp();
        icons = PromoAppsStrip::create();
        icons->setPosition(288, 500);
        owner->addChild(icons, 5);
        harness->step();
    }
    // Looks an icon up by tag, since child 0 of the container is the backdrop and child indices
    // would be off by one.
    mk::Node* icon(int i) {
        return icons->getContainer()->getChildByTag(PromoAppsStrip::kFirstIconTag + i);
    }
    Vec2 centreOfIcon(int i) { return mk::Harness::centreOf(icon(i)); }

    PromoAppsStrip* icons = nullptr;
};

TEST_F(PromoAppsStripTest, StripLaysOutTheBackdropAndFourIcons) {
    mk::Layer* strip = icons->getContainer();
    EXPECT_EQ(strip->getContentSize(), mk::Size(538, 152));
    // Centred on (288, 500): left edge 288 - 538 / 2 = 19, bottom edge 500 - 152 / 2 = 424.
    EXPECT_EQ(strip->getWorldBoundingBox(), mk::Rect(19, 424, 538, 152));
    // The backdrop and four icons. It must hold before child 0 is read below.
    ASSERT_EQ(strip->getChildren().size(), 5u);
    EXPECT_EQ(strip->getChildren()[0]->getPosition(), Vec2(269, 132));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(icon(i), nullptr);
        // Relative to the container. Adding its corner (19, 424) gives world x 75, 217, 359 and
        // 501, and y 480.
        EXPECT_EQ(icon(i)->getPosition(), Vec2(56.0f + 142.0f * static_cast<float>(i), 56));
        EXPECT_EQ(icon(i)->getLocalZOrder(), 100);
        EXPECT_FLOAT_EQ(icon(i)->getScale(), 0.5f);
    }
}

TEST_F(PromoAppsStripTest, EachIconOpensItsOwnLink) {
    for (int i = 0; i < 4; ++i) harness->tap(centreOfIcon(i));
    // The whole list is compared, so a swapped, missing or doubled link fails.
    EXPECT_EQ(linksOpened(),
              (std::vector<std::string>{Links::kPromoApps[0], Links::kPromoApps[1],
                                        Links::kPromoApps[2], Links::kPromoApps[3]}));
}

TEST_F(PromoAppsStripTest, HeldIconDimsAndSlidingOffOpensNothing) {
    const Vec2 at = centreOfIcon(1);
    harness->touchDown(at);
    harness->step();
    // A held child is drawn at 60% opacity: 0.6 * 255 = 153.
    EXPECT_EQ(icon(1)->getOpacity(), 153);
    // Moves the finger to y 680, above the strip's top edge at 576, so the release lands outside.
    harness->touchMove(at + Vec2(0, 200));
    harness->touchUp(at + Vec2(0, 200));
    harness->step();
    EXPECT_TRUE(linksOpened().empty());
    EXPECT_EQ(icon(1)->getOpacity(), 255);

    // A cancelled touch must end like sliding off: full opacity again and no link.
    harness->touchDown(at);
    harness->touchCancel();
    harness->step();
    EXPECT_TRUE(linksOpened().empty());
    EXPECT_EQ(icon(1)->getOpacity(), 255);
    harness->tap(at);  // the press was freed
    EXPECT_EQ(linksOpened(), std::vector<std::string>{Links::kPromoApps[1]});
}

TEST_F(PromoAppsStripTest, SecondFingerCannotPressAnotherIconWhileOneIsHeld) {
    harness->touchDown(centreOfIcon(0), 0);
    harness->touchDown(centreOfIcon(2), 1);
    harness->step();
    EXPECT_EQ(icon(2)->getOpacity(), 255);
    // The second finger lifts while icon 0 is still held. That must neither open icon 2 nor end
    // the first finger's press.
    harness->touchUp(centreOfIcon(2), 1);
    harness->touchUp(centreOfIcon(0), 0);
    harness->step();
    EXPECT_EQ(linksOpened(), std::vector<std::string>{Links::kPromoApps[0]});
}

TEST_F(PromoAppsStripTest, BackdropAndGapsOpenNothing) {
    mk::Node* backdrop = icons->getContainer()->getChildren()[0];
    const Vec2 onBackdrop = mk::Harness::centreOf(backdrop);
    harness->touchDown(onBackdrop);
    harness->step();
    EXPECT_EQ(backdrop->getOpacity(), 153);  // held, like any child
    harness->touchUp(onBackdrop);
    harness->step();
    EXPECT_EQ(backdrop->getOpacity(), 255);
    // At y 444, and x 288 is midway between the icon centres at 217 and 359.
    harness->tap(288, 500 - 76 + 20);  // between icons 1 and 2, below their tops
    harness->tap(10, 500);             // outside the strip
    EXPECT_TRUE(linksOpened().empty());
}

}  // namespace
