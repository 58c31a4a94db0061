// SPDX-License-Identifier: MIT
#include "game/views/ReviewPrompt.h"

#include "ViewFixture.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "tests/game/views/Ink.h"

using mk::Vec2;

namespace {

// Opens a review prompt on the owner layer and checks its layout, its drawn pixels and what its
// two buttons do. The effects are read from the item's saved value, the openLink events and the
// number of times the prompt reported closing.
class ReviewPromptTest : public ViewTest {
protected:
    // Can be called several times in one test. Each call replaces the pointer but leaves reports
    // running, so a test that loops either resets the count or expects the sum.
    void open(ReviewPrompt::Kind kind) {
        view = ReviewPrompt::create();
        owner->addChild(view, 10);
        view->createText(kind);
        view->setOnClosed([this] { ++reports; });
        harness->advance(0.6);  // the dialog springs open
    }
    int item() { return store->getInt(savekey::kItemsRecord, savekey::kItemLever10); }

    ReviewPrompt* view = nullptr;
    int reports = 0;  // times the view reported
};

// The buttons and the message sit side by side inside the dialog: a tap on yes is never a tap
// on no, and no text runs off the dialog.
TEST_F(ReviewPromptTest, ButtonsAndMessageFitTheDialog) {
    open(ReviewPrompt::Kind::Rewarded);
    const mk::Rect yes = harness->find("Btn_Review_Yes")->getWorldBoundingBox();
    const mk::Rect no = harness->find("Btn_Review_No")->getWorldBoundingBox();
    const mk::Rect words = harness->find("Review_Words")->getWorldBoundingBox();
    const mk::Rect dialog = harness->find("Review_Words")->getParent()->getWorldBoundingBox();
    // Yes lies to the left of no; their edges may touch but not cross.
    EXPECT_LE(yes.maxX(), no.minX());
    for (const mk::Rect& r : {yes, no, words}) {
        EXPECT_GE(r.minX(), dialog.minX());
        EXPECT_LE(r.maxX(), dialog.maxX());
        EXPECT_GE(r.minY(), dialog.minY());
        EXPECT_LE(r.maxY(), dialog.maxY());
    }
}

// Drawn, in both forms: the message's ink touches neither the dialog's own ornaments (heading,
// stars) nor the buttons, and the whole dialog stays a margin inside the narrowest screen.
TEST_F(ReviewPromptTest, DrawnMessageStarsAndButtonsDoNotOverlap) {
    auto renderer = mk::sdl::SdlRenderer::createSoftware(576, 1024);
    harness->setRenderer(renderer.get());
    for (const auto kind : {ReviewPrompt::Kind::Plain, ReviewPrompt::Kind::Rewarded}) {
        const int form = kind == ReviewPrompt::Kind::Plain ? 0 : 1;  // the pictures' names
        SCOPED_TRACE(form);
        open(kind);
        mk::Node* words = harness->find("Review_Words");
        mk::Node* yes = harness->find("Btn_Review_Yes");
        mk::Node* no = harness->find("Btn_Review_No");
        ink::keep(ink::frame(*harness, *renderer), "review-" + std::to_string(form) + ".png");
        // Measured while everything is visible, and kept: the scan of the bare plate below goes
        // over this same box.
        const ink::Box message = ink::inkOf(*harness, *renderer, words).box();
        const ink::Box yesInk = ink::inkOf(*harness, *renderer, yes).box();
        const ink::Box noInk = ink::inkOf(*harness, *renderer, no).box();
        // A message that drew nothing would leave nothing to compare.
        ASSERT_FALSE(message.empty());
        EXPECT_FALSE(message.meets(yesInk));
        EXPECT_FALSE(message.meets(noInk));
        EXPECT_FALSE(yesInk.meets(noInk));

        // The plate alone: its bright ornaments stay out of the message's box.
        for (mk::Node* n : {words, yes, no}) n->setVisible(false);
        // With the message and both buttons hidden, a bright pixel in the message's box can only
        // come from what lies behind them.
        const mk::Image plate = ink::frame(*harness, *renderer);
        ink::Box ornaments;
        for (int y = message.y0; y <= message.y1; ++y)
            for (int x = message.x0; x <= message.x1; ++x)
                if (ink::luminance(plate.pixel(x, y)) > 0.15)
                    ornaments.add(x, y);
        EXPECT_TRUE(ornaments.empty()) << "ornament ink at " << ornaments.x0 << "," << ornaments.y0;
        // The children are still hidden, so this is the extent of the dialog's own picture.
        const ink::Box dialog = ink::inkOf(*harness, *renderer, words->getParent()).box();
        // Columns run from 0 to 575, so x0 >= 8 and x1 <= 567 leave at least 8 clear pixels on
        // either side.
        EXPECT_GE(dialog.x0, 8);
        EXPECT_LE(dialog.x1, 576 - 9);

        // Nodes are found by name, so the first dialog has to be gone before the next one opens
        // with the same names.
        view->removeFromParent();
        harness->step();
    }
    // The renderer is local to this test while the harness belongs to the fixture, so the harness
    // must let go of it first.
    harness->setRenderer(nullptr);
}

TEST_F(ReviewPromptTest, RewardedYesGrantsOnlyAnItemNotYetOwned) {
    // Only 0 becomes 1. A 1 stays as it is, and a 2 must not fall back to 1.
    for (int before : {0, 1, 2}) {
        SCOPED_TRACE(before);
        reports = 0;
        events.clear();
        store->setInt(savekey::kItemsRecord, savekey::kItemLever10, before);
        open(ReviewPrompt::Kind::Rewarded);
        harness->tapNode("Btn_Review_Yes");
        EXPECT_EQ(item(), before == 0 ? 1 : before);
        // The link opens in all three rounds, whether or not there was anything to grant.
        EXPECT_EQ(countEvents("openLink"), 1);
        EXPECT_EQ(reports, 1);
        // The prompt has to be gone before the next round opens another with the same button
        // names.
        harness->advance(0.4);
        EXPECT_EQ(harness->find("Btn_Review_Yes"), nullptr);
    }
}

TEST_F(ReviewPromptTest, NoNeverGrantsNorOpensTheStoreAndPlainYesOnlyOpensIt) {
    for (const auto kind : {ReviewPrompt::Kind::Plain, ReviewPrompt::Kind::Rewarded}) {
        SCOPED_TRACE(kind == ReviewPrompt::Kind::Plain ? "plain" : "rewarded");
        events.clear();
        open(kind);
        harness->tapNode("Btn_Review_No");
        EXPECT_EQ(countEvents("openLink"), 0);
        harness->advance(0.4);
    }
    open(ReviewPrompt::Kind::Plain);
    harness->tapNode("Btn_Review_Yes");
    EXPECT_EQ(countEvents("openLink"), 1);
    EXPECT_EQ(item(), 0);
    // Never reset in this test: two closings by no, one for each kind, and one by the plain yes.
    EXPECT_EQ(reports, 3);
}

TEST_F(ReviewPromptTest, AfterOneReleaseTheOtherButtonIsDead) {
    open(ReviewPrompt::Kind::Rewarded);
    Vec2 yes = mk::Harness::centreOf(harness->find("Btn_Review_Yes"));
    Vec2 no = mk::Harness::centreOf(harness->find("Btn_Review_No"));
    // Both buttons are pressed before either is released, so yes has a live press when no is let
    // go.
    harness->touchDown(yes, 0);
    harness->touchDown(no, 1);
    harness->step();
    harness->touchUp(no, 1);
    harness->touchUp(yes, 0);
    harness->advance(0.4);
    EXPECT_EQ(reports, 1);
    // No was released first, so the later release of yes must not grant the item even in the
    // rewarded form.
    EXPECT_EQ(item(), 0);
    EXPECT_EQ(touchesBelow, 0);
}

}  // namespace
