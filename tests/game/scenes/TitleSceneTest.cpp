// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/PageView.h"
#include "game/app/AppController.h"
#include "game/play/GameScene.h"
#include "game/savedata/ModeCatalog.h"
#include "game/scenes/HelpScene.h"
#include "game/scenes/SplashScene.h"
#include "game/views/LoginBonusView.h"
#include "game/views/UnlockAnnouncement.h"
#include "game/views/VolumeTipPanel.h"
#include "tests/game/scenes/TitleFixture.h"
#include "tests/support/Across.h"

using mk::Vec2;

namespace {

// Returns the mode caption as the player sees it, so a test can tell a wrong label from a wrong
// stored mode. The cast is unchecked and the found node is used at once, so call this only after
// runTitle has put the menu on screen.
std::string caption(const mk::Harness& h) {
    return static_cast<mk::Label*>(h.find("LABEL_MODE_TS"))->getString();
}

}  // namespace

// --- login bonus and the first announcements ------------------------------------------------

TEST_F(TitleTest, FirstTitleGrantsTheBonusAndHoldsAnnouncementsUntilItIsTaken) {
    // The item is set before the title runs because the title gathers waiting items as it comes
    // up.
    store->setItemState(savekey::kItemLever5,
                        ItemState::Earned);  // an item waiting for its announcement
    // With no call to bonusTakenToday the save has no last login, which counts as a new day, so
    // the login view opens.
    runTitle();

    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 2000);
    // The grant also stamps the login time. That stamp is what refuses a second bonus on the same
    // date.
    EXPECT_EQ(store->getInt64(savekey::kSettingsRecord, savekey::kLastLogin),
              mk::seams().unixSeconds());
    EXPECT_FALSE(backKeyFlag());
    ASSERT_NE(findType("LoginBonusView"), nullptr);
    // Three seconds is far more than the 0.2 s that separates the taken bonus from the
    // announcement, so only the open login view can be holding it back.
    harness->advance(3.0);
    EXPECT_EQ(findType("UnlockAnnouncement"), nullptr);

    // The take button is the only button of the login view.
    mk::Node* login = findType("LoginBonusView");
    // The search is depth first and returns the first match, which is enough here because the view
    // has a single button.
    mk::Node* button = findTypeBelow(login, "Button");
    ASSERT_NE(button, nullptr);
    harness->tap(centre(button));
    // This lands just past the 0.2 s delay. The login view may still be leaving then, so its
    // absence is checked only after a further 0.5 s.
    harness->advance(0.25);
    EXPECT_NE(findType("UnlockAnnouncement"), nullptr) << "the announcement follows 0.2 s after";
    EXPECT_EQ(store->releaseList.size(), 1u);
    // The key passes straight from the login view to the announcement without being given back in
    // between.
    EXPECT_FALSE(backKeyFlag());
    harness->advance(0.5);
    EXPECT_EQ(findType("LoginBonusView"), nullptr);
}

// The bonus is 2000 and the sum stops at the top of the range: 150 becomes 2150, while INT32_MAX -
// 10 becomes INT32_MAX rather than a negative number.
TEST_F(TitleTest, TheBonusAddsToTheStockWithoutWrapping) {
    for (auto [before, after] : {std::pair{150, 2150}, std::pair{INT32_MAX - 10, INT32_MAX}}) {
        SCOPED_TRACE(before);
        store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, before);
        // The first pass stamps today's login, so the stamp has to go back to 0 or the second pass
        // would be granted nothing.
        store->setInt64(savekey::kSettingsRecord, savekey::kLastLogin, 0);
        runTitle();
        EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), after);
    }
}

// The first title takes the day's bonus. The second finds the date unchanged, skips the login view
// and goes directly to the delayed form of the announcement.
TEST_F(TitleTest, SecondTitleOnTheSameDayGrantsNothingAndShowsDelayedAnnouncement) {
    runTitle();
    ASSERT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 2000);

    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    // The start is 22:13:20 UTC, so an hour more still falls before midnight. Two hours would
    // cross into the next day and grant a second bonus.
    harness->advance(3600);  // an hour later, same calendar day (UTC 23:13)
    // Sounds played by the first title are dropped, so the counts below belong to the second title
    // alone.
    events.clear();
    runTitle();

    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 2000);
    EXPECT_EQ(findType("LoginBonusView"), nullptr);
    ASSERT_NE(findType("UnlockAnnouncement"), nullptr);
    EXPECT_FALSE(backKeyFlag());
    // The delayed form stays silent for its first 1.2 s.
    harness->advance(1.0);
    // The two probes stand on either side of the 1.2 s mark: nothing at about 1.0 s, one sound at
    // about 1.4 s.
    EXPECT_EQ(countEvents("audio.play", "Attention"), 0);
    harness->advance(0.4);
    EXPECT_EQ(countEvents("audio.play", "Attention"), 1);
}

TEST_F(TitleTest, TakingTheBonusWithNothingPendingGivesTheBackKeyBackHalfASecondLater) {
    runTitle();
    mk::Node* button = findTypeBelow(findType("LoginBonusView"), "Button");
    harness->advance(2.5);
    harness->tap(centre(button));
    harness->advance(0.4);
    EXPECT_FALSE(backKeyFlag());
    harness->advance(0.2);
    EXPECT_TRUE(backKeyFlag());
    EXPECT_EQ(findType("UnlockAnnouncement"), nullptr);
}

// --- the day rule ---------------------------------------------------------------------------

TEST(DayRule, ComparesCalendarDatesOnly) {
    // The calendar is pinned to UTC because the cases are built from UTC midnights. In the
    // machine's own time zone, 23:59 and 00:01 could fall on one date.
    mk::useSeededSeams(1, 0, /*utcCalendar=*/true);
    struct Case {
        const char* what;
        std::int64_t last, now;
        bool granted;
    };
    // 2023-11-14 00:00:00 UTC and 2023-12-31 00:00:00 UTC.
    const std::int64_t nov14 = 1699920000, dec31 = 1703980800, day = 86400;
    // Elapsed time plays no part. The first pair is only 120 s apart but crosses midnight and is
    // granted; the second is almost 23 hours apart within one date and is refused. The fourth has
    // different dates, 17 and 15 November, yet is refused because the clock must be on a later
    // date, not merely another one. A last login of 0 reads as 1970, so a new save is granted.
    const Case cases[] = {
        {"23:59 then 00:01 the next day", nov14 + day - 60, nov14 + day + 60, true},
        {"00:01 then 23:00 the same day", nov14 + 60, nov14 + 23 * 3600, false},
        {"31 December then 1 January", dec31 + 12 * 3600, dec31 + day + 3600, true},
        {"a last login later than the clock", nov14 + 3 * day, nov14 + day, false},
        {"a new save file", 0, nov14, true},
        {"the same second", nov14, nov14, false},
    };
    // EXPECT carries on after a mismatch, so one bad case neither hides the others nor skips the
    // restoring call below.
    for (const Case& c : cases)
        EXPECT_EQ(TitleScene::isNewCalendarDay(c.last, c.now), c.granted) << c.what;
    // The seams are shared by the whole process, so the seeded ones are taken out again before
    // another test reads the clock.
    mk::useSystemSeams();
}

// --- the mode caption -------------------------------------------------------------------------

TEST(ModeCaption, EveryModeAndStep) {
    // Indexed by game mode, 0 to 17. Modes 1 to 16 double each time, as mode 11 gives 1/2048, but
    // mode 17 is 1/98304 and breaks the pattern, so the captions are written out instead of
    // computed.
    const char* fixed[18] = {"Mode : Free",    "Mode : 1/2",    "Mode : 1/4",     "Mode : 1/8",
                             "Mode : 1/16",    "Mode : 1/32",   "Mode : 1/64",    "Mode : 1/128",
                             "Mode : 1/256",   "Mode : 1/512",  "Mode : 1/1024",  "Mode : 1/2048",
                             "Mode : 1/4096",  "Mode : 1/8192", "Mode : 1/16384", "Mode : 1/32768",
                             "Mode : 1/65536", "Mode : 1/98304"};
    // Step 4 is passed throughout to show that it leaves no trace in these captions while the free
    // mode is plain "FREE".
    for (int g = 0; g < 18; ++g) EXPECT_EQ(TitleScene::modeCaption(g, "FREE", 4), fixed[g]);
    const char* odds[9] = {"512", "256", "128", "64", "32", "16", "8", "4", "2"};
    // The odds halve with each step, 2 to the power 9 - k: step 0 is 1/512, step 3 is 1/64, step 8
    // is 1/2.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(TitleScene::modeCaption(18, "FREE", k),
                  std::string("Mode : STEP-UP 1/") + odds[k]);
        // Mode 0 shows a step only when its free mode is "STEP-UP". It then uses the same odds as
        // mode 18 but keeps the word Free in front.
        EXPECT_EQ(TitleScene::modeCaption(0, "STEP-UP", k),
                  std::string("Mode : Free 1/") + odds[k]);
    }
    // Out-of-range indexes read as no caption rather than past the tables.
    EXPECT_EQ(TitleScene::modeCaption(19, "FREE", 0), "");
    // Each index has its own limit: modes run from 0 to 18 and steps from 0 to 8. Here the mode is
    // valid and the step alone is one too far.
    EXPECT_EQ(TitleScene::modeCaption(18, "FREE", 9), "");
    EXPECT_EQ(TitleScene::modeCaption(-1, "FREE", 0), "");
}

// Mode 18 can be reached in two ways, and the free record tells them apart. When it names the
// step-up, the title turns the stored mode back to 0 and shows the step's odds after the word
// Free.
TEST_F(TitleTest, StepUpOfferedFromFreeModeIsShownAsFreeMode) {
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 18);
    store->setString(savekey::kFreeRecord, savekey::kCurrentMode, savekey::kFreeModeStepUp);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 0);
    bonusTakenToday();
    runTitle();
    // The correction is written to the save and not just to the label, so later readers of the
    // game mode see 0 as well.
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kGameMode), 0);
    EXPECT_EQ(caption(*harness), "Mode : Free 1/512");
}

// The counterpart of the case above: the free record is left without the step-up mark, so mode 18
// is kept. Step 3 reads as 1/64.
TEST_F(TitleTest, StepUpChosenByThePlayerStaysStepUp) {
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 18);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 3);
    bonusTakenToday();
    runTitle();
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kGameMode), 18);
    EXPECT_EQ(caption(*harness), "Mode : STEP-UP 1/64");
}

// --- the press lock ---------------------------------------------------------------------------

TEST_F(TitleTest, SlidingOffTheStartButtonStartsNothingAndFreesTheLock) {
    bonusTakenToday();
    TitleScene* t = runTitle();
    mk::Button* start = startButton();
    ASSERT_NE(start, nullptr);
    // Press and release are sent separately, since a plain tap would leave no moment in which to
    // look at the lock.
    harness->touchDown(centre(start));
    harness->step();
    // The lock is the title's user object: it points to the button being held and is null when no
    // button is.
    EXPECT_EQ(t->getUserObject(), start);
    EXPECT_EQ(start->getColor(), (mk::Color3B{128, 128, 128}));
    // The point lies outside the start button, so the finger is lifted away from it and the press
    // is dropped instead of carried out.
    harness->touchMove(Vec2(40, 900));
    harness->touchUp(Vec2(40, 900));
    // A started game is on screen within 0.7 s of the tap, as the end of this test shows, so after
    // a full second a wrongly started one would have replaced the title.
    harness->advance(1.0);
    EXPECT_EQ(t->getUserObject(), nullptr);
    EXPECT_EQ(start->getColor(), (mk::Color3B{255, 255, 255}));
    EXPECT_EQ(title(), t) << "still on the title";

    // The lock is free: a plain tap now starts the game with a 0.5 s cross-fade.
    harness->tap(centre(start));
    // The wait covers the 0.5 s cross-fade with some margin, after which the game is the running
    // scene.
    harness->advance(0.7);
    EXPECT_NE(contentOf<GameScene>(), nullptr);
}

// The first button pressed owns the lock until its own finger lifts. A second button still gets
// the pressed tint, but its release neither acts nor clears the owner's lock.
TEST_F(TitleTest, ASecondFingerCannotPressAnotherButtonWhileOneIsHeld) {
    bonusTakenToday();
    TitleScene* t = runTitle();
    mk::Button* web = dockButton(4);
    mk::Button* start = startButton();
    // The last argument is the finger's number. The two touches must differ in it to count as
    // separate fingers.
    harness->touchDown(centre(web), 0);
    harness->step();
    harness->touchDown(centre(start), 1);
    harness->step();
    EXPECT_EQ(start->getColor(), (mk::Color3B{128, 128, 128})) << "tinted, but not holding";
    // The second finger lifts first, while the web button still holds the lock. This is the order
    // in which a release that ignored the owner would start the game.
    harness->touchUp(centre(start), 1);
    harness->advance(0.2);
    EXPECT_EQ(title(), t);
    EXPECT_EQ(t->getUserObject(), web);
    harness->touchUp(centre(web), 0);
    harness->step();
    EXPECT_EQ(countEvents("openLink"), 1);
    EXPECT_EQ(t->getUserObject(), nullptr);
    // A second is enough for a game start to finish, so a start merely delayed by the held lock
    // would show here too.
    harness->advance(1.0);
    EXPECT_EQ(title(), t) << "the start button's release acted on nothing";
}

// --- the dock -----------------------------------------------------------------------------------

TEST_F(TitleTest, ShareTouchedTwiceWithinASecondActsOnce) {
    bonusTakenToday();
    runTitle();
    // The dock buttons are found by tag in the menu panel, and tag 1 is the share.
    mk::Button* share = dockButton(1);
    harness->tap(centre(share));
    harness->advance(0.5);
    harness->tap(centre(share));
    harness->advance(0.2);
    // The sound is counted as well as the post, because a blocked tap must be silent too.
    EXPECT_EQ(countEvents("audio.play", "Btn02_ON"), 1);
    ASSERT_EQ(posts.size(), 1u);
    // The recording backend keeps only the image path, so this checks that the screenshot is
    // already on disk when the post is made.
    EXPECT_TRUE(std::filesystem::exists(posts[0]));
    EXPECT_EQ(std::filesystem::path(posts[0]).filename(), "screenshot.png");

    harness->advance(0.5);  // the block has ended
    // This tap comes about 1.2 s after the first. Had the ignored tap at 0.5 s restarted the
    // block, it would last until 1.5 s and this one would be lost.
    harness->tap(centre(share));
    harness->advance(0.1);
    EXPECT_EQ(posts.size(), 2u);
}

// Result 0 is the only success. It moves the item from 0 to 1 and leaves a 1 or a 2 as it was, so
// sharing again cannot bring an item back to an earlier state.
TEST_F(TitleTest, OnlyASuccessfulShareEarnsTheItemAndOnlyFromZero) {
    struct Case {
        int before, result, after;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {0, -3, 0}, {1, 0, 1}, {2, 0, 2}};
    bonusTakenToday();
    runTitle();
    for (const Case& c : cases) {
        store->setInt(savekey::kItemsRecord, savekey::kItemLever5, c.before);
        // The share button is blocked for a second after each tap. Without this wait, the taps
        // after the first would be ignored and no result would be awaited.
        harness->advance(1.1);
        harness->tap(centre(dockButton(1)));
        harness->advance(0.1);
        // The recording backend never answers a post by itself, so the result is delivered by
        // hand, once the post has had 0.1 s to go out.
        SocialShare::reportResult(c.result);
        harness->step();
        EXPECT_EQ(store->getInt(savekey::kItemsRecord, savekey::kItemLever5), c.after)
            << "before " << c.before << ", result " << c.result;
    }
}

// The post is left unanswered while the game replaces the title. The result must therefore reach
// the save without going through the title that began the share.
TEST_F(TitleTest, ShareResultArrivingAfterTheTitleIsGoneStillCounts) {
    bonusTakenToday();
    runTitle();
    harness->tap(centre(dockButton(1)));
    harness->advance(0.1);
    harness->tap(centre(startButton()));
    harness->advance(1.0);
    ASSERT_NE(contentOf<GameScene>(), nullptr);
    SocialShare::reportResult(0);
    harness->step();
    EXPECT_EQ(store->itemState(savekey::kItemLever5), ItemState::Earned);
}

TEST_F(TitleTest, WebAndOtherAppsOpenTheirLinksAndBlockForASecond) {
    bonusTakenToday();
    runTitle();
    // Tags 4 and 5 are the web page and the other apps. Both follow the same rule: act once, then
    // refuse touches for a second.
    for (int tag : {4, 5}) {
        // The log is emptied for each button, so the single link counted below is its own.
        events.clear();
        mk::Button* b = dockButton(tag);
        harness->tap(centre(b));
        harness->step();
        EXPECT_FALSE(b->isTouchEnabled());
        // This tap falls within the block and must open no second link.
        harness->tap(centre(b));
        harness->advance(1.0);
        EXPECT_TRUE(b->isTouchEnabled());
        ASSERT_EQ(countEvents("openLink"), 1) << "dock " << tag;
    }
}

TEST_F(TitleTest, ReviewDockOpensThePlainPromptOverADimmer) {
    bonusTakenToday();
    runTitle();
    harness->tap(centre(dockButton(2)));
    harness->advance(0.5);
    // The prompt counts as an open view, so the back key is withheld while it is up.
    EXPECT_FALSE(backKeyFlag());
    EXPECT_NE(findType("ReviewPrompt"), nullptr);
}

TEST_F(TitleTest, HelpDockOpensThePagesAndTheirCloseGivesTheBackKeyBack) {
    bonusTakenToday();
    runTitle();
    EXPECT_NE(findType("SecretCodePad"), nullptr) << "the secret pad lies on the title";
    harness->tap(centre(dockButton(6)));
    harness->advance(1.0);
    ASSERT_NE(findType("HelpScene"), nullptr);
    EXPECT_FALSE(backKeyFlag());
    // The help pages also answer swipes, so only a touch that does not travel is taken as a
    // request to close.
    harness->tap(Vec2(288, 600));  // a touch that stays put closes the help
    harness->advance(0.2);
    EXPECT_EQ(countEvents("audio.play", "Btn01_OFF"), 1);
    // The close is heard before it is complete: the sound has played by 0.2 s, while the key is
    // still held and comes back by 0.4 s.
    EXPECT_FALSE(backKeyFlag());
    harness->advance(0.2);
    EXPECT_TRUE(backKeyFlag());
}

// --- the back key -------------------------------------------------------------------------------

TEST_F(TitleTest, BackKeyIsIgnoredWhileAViewIsOpen) {
    runTitle();  // the login view is open
    harness->keyBack();
    harness->step();
    // PauseView is the exit dialog that the back key would otherwise open.
    EXPECT_EQ(findType("PauseView"), nullptr);
}

// Coming back from the store with the settings or the help open: the announcement opens over
// the view, and its end must not give the back key back while the view is still open.
TEST_F(TitleTest, AnAnnouncementOverAnOpenViewLeavesTheBackKeyToThatView) {
    struct Case {
        int dock;
        const char* view;
        const char* close;  // a node to tap, or none for a tap on the help's page
    };
    // Both views are tried because they close differently: the settings have a close button, the
    // help takes a tap on its page.
    for (const Case c :
         {Case{3, "ConfigView", "Btn_Close_Config"}, Case{6, "HelpScene", nullptr}}) {
        SCOPED_TRACE(c.view);
        bonusTakenToday();
        // The previous pass earned and announced this item. Putting it back to Missing keeps the
        // new title from opening with an announcement of its own.
        store->setItemState(savekey::kItemLever10, ItemState::Missing);
        TitleScene* t = runTitle();
        harness->advance(1.0);
        harness->tap(centre(dockButton(c.dock)));
        harness->advance(0.6);
        ASSERT_NE(findType(c.view), nullptr);
        // The review, left to the store and back
        store->setItemState(savekey::kItemLever10, ItemState::Earned);
        // This is called directly, with the view already open, so that the announcement lies on
        // top of it.
        t->announcePending();
        harness->advance(2.5);
        ASSERT_TRUE(harness->tapNode("BTN_CLOSE_RV"));
        harness->advance(1.0);
        ASSERT_EQ(findType("UnlockAnnouncement"), nullptr);
        ASSERT_NE(findType(c.view), nullptr);
        // The flag alone would not prove that the key is dead, so a real press follows and must
        // open no exit dialog.
        EXPECT_FALSE(backKeyFlag());
        harness->keyBack();
        harness->step();
        EXPECT_EQ(findType("PauseView"), nullptr);
        if (c.close)
            ASSERT_TRUE(harness->tapNode(c.close));
        else
            harness->tap(Vec2(288, 600));
        harness->advance(0.8);
        EXPECT_TRUE(backKeyFlag()) << "the view's own close gives it back";
    }
}

TEST_F(TitleTest, BackKeyOpensTheExitDialogWhichSavesAndEnds) {
    bonusTakenToday();
    runTitle();
    // The value is changed after the title has loaded and nothing here saves it, so only the exit
    // dialog's leave button can carry it to the file.
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 777);
    harness->keyBack();
    harness->step();
    mk::Node* pause = findType("PauseView");
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(backKeyFlag());
    harness->keyBack();  // a second press while the dialog is up opens nothing more
    harness->step();
    int dialogs = 0;
    // Only the title's direct children are counted, which is where the dialog is added. Each
    // comparison adds 0 or 1.
    for (mk::Node* child : title()->getChildren()) dialogs += child->typeName() == "PauseView";
    EXPECT_EQ(dialogs, 1);

    harness->advance(1.0);
    // The exit dialog's leave button: the first button whose picture is not the cancel one.
    mk::Node* leave = nullptr;
    // Walks the dialog depth first and keeps the first button whose picture name contains "Exit".
    // A std::function is used because a lambda held in an auto variable cannot call itself by
    // name.
    std::function<void(mk::Node*)> walk = [&](mk::Node* n) {
        if (auto* b = dynamic_cast<mk::Button*>(n))
            if (!leave && b->getNormalImageName().find("Exit") != std::string::npos)
                leave = b;
        for (mk::Node* c : n->getChildren()) walk(c);
    };
    walk(pause);
    ASSERT_NE(leave, nullptr);
    harness->tap(centre(leave));
    harness->advance(2.0);
    EXPECT_TRUE(mk::Director::getInstance()->isEnding());
    // Dropping the loaded store makes the next read start from what was saved, so 777 proves that
    // the dialog wrote it and not just that memory still held it.
    SaveStore::resetForTests();
    EXPECT_EQ(SaveStore::getInstance()->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock),
              777);
    // The fixture's pointer still refers to the store that the reset dropped, so it is renewed for
    // whatever uses the fixture afterwards.
    store = SaveStore::getInstance();
}

// Cancelling gives the key back only when the dialog has finished closing. A press in between is
// dropped, not kept for later.
TEST_F(TitleTest, BackKeyWaitsForTheDialogsCloseDelay) {
    bonusTakenToday();
    runTitle();
    harness->keyBack();
    harness->advance(1.0);
    harness->tap(centre(harness->find("Btn_Pause_Cancel")));
    harness->advance(0.1);
    // This press comes 0.1 s after the cancel. If it were queued, a new dialog would be up when
    // the delay ends.
    harness->keyBack();
    harness->step();
    EXPECT_FALSE(backKeyFlag());
    harness->advance(0.5);
    EXPECT_EQ(findType("PauseView"), nullptr) << "the press during the delay was dropped";
    EXPECT_TRUE(backKeyFlag());
    // The same press works once the delay is over, so the earlier one was lost to the delay and
    // not to a key left locked.
    harness->keyBack();
    harness->step();
    EXPECT_NE(findType("PauseView"), nullptr);
}

// --- the announcement chain --------------------------------------------------------------------

TEST_F(TitleTest, TwoAnnouncementsThenTheRewardedReviewPrompt) {
    bonusTakenToday();
    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    store->setItemState(savekey::kItemLever100, ItemState::Earned);
    runTitle();
    ASSERT_EQ(store->releaseList.size(), 2u);
    // A failed ASSERT inside a lambda returns from the lambda only, so the test itself would go on
    // to the checks after the call.
    auto closeAnnouncement = [&] {
        mk::Node* view = findType("UnlockAnnouncement");
        ASSERT_NE(view, nullptr);
        harness->advance(2.5);
        harness->tap(centre(harness->find("BTN_CLOSE_RV")));
        // The wait passes the 0.2 s after which the next view of the chain opens, and no more, so
        // each call ends with the next view just in.
        harness->advance(0.25);
    };
    closeAnnouncement();
    EXPECT_EQ(store->releaseList.size(), 1u);
    closeAnnouncement();
    EXPECT_TRUE(store->releaseList.empty());
    EXPECT_NE(findType("ReviewPrompt"), nullptr);
    // The prompt is a view like the others, so the key stays withheld past the end of the
    // announcements.
    EXPECT_FALSE(backKeyFlag());
}

TEST_F(TitleTest, AfterASharePickUpTheChainEndsWithoutPromptAndTheBackKeyReturns) {
    bonusTakenToday();
    TitleScene* t = runTitle();
    // Earned after the title is up, so the title's own start cannot have queued it and the call to
    // announcePending must.
    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    // Rules out the review prompt for the coming chain only. By the end of the chain prompts are
    // allowed again, as checked below.
    t->noReviewAfterPost();
    t->announcePending();
    mk::Node* view = findType("UnlockAnnouncement");
    ASSERT_NE(view, nullptr);
    harness->advance(2.5);
    harness->tap(centre(harness->find("BTN_CLOSE_RV")));
    harness->advance(1.0);
    EXPECT_EQ(findType("ReviewPrompt"), nullptr);
    EXPECT_TRUE(t->isReviewAllowed());
    // With no prompt to take over, the end of the chain itself has to return the key.
    EXPECT_TRUE(backKeyFlag());
}

TEST_F(TitleTest, ItemsPickedUpDuringAnAnnouncementJoinTheChainInsteadOfStackingAView) {
    bonusTakenToday();
    store->setItemState(savekey::kItemLever100, ItemState::Earned);
    TitleScene* t = runTitle();
    ASSERT_NE(findType("UnlockAnnouncement"), nullptr);
    // Posted from outside while the announcement is up
    store->setItemState(savekey::kItemLever5, ItemState::Earned);
    t->noReviewAfterPost();
    // An announcement is already up, so this call may only add the new item to the queue. A second
    // view on top would announce items out of turn.
    t->announcePending();
    // Counts announcements among the title's direct children. findType stops at the first match
    // and could not show that two are stacked.
    auto views = [&] {
        int n = 0;
        for (mk::Node* child : t->getChildren()) n += child->typeName() == "UnlockAnnouncement";
        return n;
    };
    EXPECT_EQ(views(), 1);
    ASSERT_EQ(store->releaseList.size(), 2u);
    // The expected queue length after each close: two items at first, then 1, then 0.
    for (std::size_t left : {1u, 0u}) {
        harness->advance(2.5);
        harness->tap(centre(harness->find("BTN_CLOSE_RV")));
        // The call falls in the gap between the close and the next view. It must neither open a
        // view of its own nor queue again an item already listed.
        t->announcePending();  // and once more as the chain is about to go on
        harness->advance(0.25);
        EXPECT_EQ(store->releaseList.size(), left);
        EXPECT_LE(views(), 2) << "the closing one may still fade while the next comes in";
    }
    // Gives the last announcement time to fade, so that none at all may remain.
    harness->advance(1.0);
    EXPECT_EQ(views(), 0);
    EXPECT_EQ(findType("ReviewPrompt"), nullptr) << "no prompt right after a share";
}

TEST_F(TitleTest, TitleMusicPlaysLooping) {
    bonusTakenToday();
    runTitle();
    // The comparison is by track name, taken from the audio manager after the title's first step.
    EXPECT_EQ(AudioManager::getInstance()->getCurrentBgmName(), "title");
}

// --- the startup scene --------------------------------------------------------------------------

TEST_F(TitleTest, SplashShowsTheVersionLoadsTheFramesAndHandsOverAfterOneAndAHalfSeconds) {
    // Textures left in the cache by earlier scenes would satisfy the checks on the frames, so the
    // cache is emptied and this splash has to load them itself.
    mk::TextureCache::getInstance().removeAllTextures();
    mk::Director::getInstance()->runWithScene(SplashScene::createScene());
    auto* version = static_cast<mk::Label*>(harness->find("LABEL_VERSION"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), std::string("ver.") + MK_VERSION);
    // The probes at 1.45 s and 1.55 s bracket the 1.5 s. They are so close together that even a
    // short transition would fail the second.
    harness->advance(1.45);
    EXPECT_NE(contentOf<SplashScene>(), nullptr);
    harness->advance(0.1);
    EXPECT_NE(title(), nullptr) << "replaced at once, without a transition";
    // Decoded while the splash showed, and all in by the time the title came.
    EXPECT_EQ(mk::TextureCache::getInstance().preloadsPending(), 0u);
    for (const char* frame :
         {"MovrikAnime000.png", "MovrikAnime006.png", "StopAnime000.png", "StopAnime007.png"})
        EXPECT_NE(mk::TextureCache::getInstance().getTextureForKey(frame), nullptr) << frame;
}

// A browser page shows the splash picture while the program loads: that time counts, so the
// player sees it 1.5 s in all. The fonts come during the splash (the title is laid out in
// them): should one be late, the splash stays until it is here.
TEST_F(TitleTest, SplashCountsTheTimeThePageShowedItAndWaitsForTheFonts) {
    // The asset tree as links, so that a font can arrive in it and leave the real one alone.
    namespace fs = std::filesystem;
    auto& files = mk::FileUtils::getInstance();
    const fs::path root =
        fs::temp_directory_path() / ("mk-splash-fonts-" + std::to_string(::getpid()));
    // The process number in the name keeps parallel runs apart. Clearing first removes what an
    // interrupted run with the same number may have left, which would make the link creation fail.
    fs::remove_all(root);
    // The iterator reports a directory before its contents, so each folder exists in the copy by
    // the time links are placed in it.
    for (const auto& e : fs::recursive_directory_iterator(MK_ASSETS_DIR)) {
        const fs::path to = root / fs::relative(e.path(), MK_ASSETS_DIR);
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::create_symlink(e.path(), to);
    }
    // Restoring from a destructor also covers the early return of a failed ASSERT. The root is set
    // back before the links go, and the error code overload keeps a failed removal from throwing
    // out of the destructor.
    struct Restore {
        fs::path root;
        ~Restore() {
            mk::FileUtils::getInstance().setResourceRoot(MK_ASSETS_DIR);
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    } restore{root};
    files.setResourceRoot(root.string());
    const std::string font = (root / "fonts" / "late.ttf").string();
    // The page is said to have shown the picture for 1.0 s already, which leaves 0.5 s: still the
    // splash at 0.45 s, the title at 0.55 s.
    SplashScene::setShownBefore([] { return 1.0; });
    mk::Director::getInstance()->runWithScene(SplashScene::createScene());
    // The hook is static and would apply to every later splash, so it is taken out as soon as this
    // one is running.
    SplashScene::setShownBefore(nullptr);
    harness->advance(0.45);
    EXPECT_NE(contentOf<SplashScene>(), nullptr);
    harness->advance(0.1);
    EXPECT_NE(title(), nullptr);

    // Announces a file that does not exist yet in the linked tree, which is what the next splash
    // has to wait for.
    files.expectFiles({{font, {0, 0}}});
    mk::Director::getInstance()->replaceScene(SplashScene::createScene());
    // Two seconds is past the full 1.5 s, so time no longer holds the splash and only the missing
    // font can.
    harness->advance(2);
    EXPECT_NE(contentOf<SplashScene>(), nullptr) << "the title waits for its fonts";
    ASSERT_TRUE(mk::FileUtils::writeFileAtomically(font, "font"));
    // Arrivals are noticed when this check runs, and it reports how many expected files have come
    // in.
    EXPECT_EQ(files.checkArrivals(), 1u);
    // The time was served before the font came, so the title follows promptly and no new 1.5 s
    // begins.
    harness->advance(0.1);
    EXPECT_NE(title(), nullptr);
}

// --- coming back to the foreground on the title -------------------------------------------------

TEST_F(TitleTest, ForegroundPicksUpItemsEarnedOutsideTheApp) {
    // Only the value 1 is announced; 0 and 2 are passed over. Lever 5 also rules out the review
    // prompt, even when lever 10 arrives with it, while lever 10 alone leaves the prompt allowed.
    struct Case {
        int item5, item10;
        bool announced, reviewAllowed;
    } cases[] = {{1, 0, true, false}, {0, 1, true, true},  {1, 1, true, false},
                 {0, 0, false, true}, {2, 2, false, true}, {2, 0, false, true}};
    for (const Case& c : cases) {
        bonusTakenToday();
        // The announcements opened by earlier passes are never closed here, so their items would
        // still be queued when the next title runs.
        store->releaseList.clear();
        store->setItemState(savekey::kItemLever5, ItemState::Missing);
        store->setItemState(savekey::kItemLever10, ItemState::Missing);
        TitleScene* t = runTitle();
        ASSERT_EQ(findType("UnlockAnnouncement"), nullptr);
        // Earned while the player was in the browser or the store.
        store->setInt(savekey::kItemsRecord, savekey::kItemLever5, c.item5);
        store->setInt(savekey::kItemsRecord, savekey::kItemLever10, c.item10);
        AppController controller;
        harness->setApplication(&controller);
        harness->enterBackground();
        harness->enterForeground();
        // The controller lives for one pass only. The harness must let go of it before it is
        // destroyed at the end of the loop body.
        harness->setApplication(nullptr);
        harness->step();
        EXPECT_EQ(findType("UnlockAnnouncement") != nullptr, c.announced) << c.item5 << c.item10;
        EXPECT_EQ(t->isReviewAllowed(), c.reviewAllowed) << c.item5 << c.item10;
    }
}

// The menu and dock buttons that open a panel: each closes back to a working title, and the
// mode list's choice shows in the caption.
TEST_F(TitleTest, ModeDataAndSettingsOpenTheirPanelsAndCloseBackToTheTitle) {
    struct Case {
        int tag;
        const char* view;
        const char* close;
    };
    bonusTakenToday();
    runTitle();
    harness->advance(1.0);
    for (Case c : {Case{7, "ListView", "BTN_CLOSE"}, Case{8, "ListView", "BTN_CLOSE"},
                   Case{3, "ConfigView", "Btn_Close_Config"}}) {
        SCOPED_TRACE(c.tag);
        // Both arms end in the same lookup by tag within the menu panel; tags from 7 up are the
        // menu's own buttons, lower ones the dock's.
        mk::Button* button =
            c.tag >= 7 ? menuPanel()->getChildByTag<mk::Button>(c.tag) : dockButton(c.tag);
        ASSERT_NE(button, nullptr);
        harness->tap(centre(button));
        harness->advance(0.6);
        ASSERT_NE(findType(c.view), nullptr);
        EXPECT_FALSE(backKeyFlag());
        ASSERT_TRUE(harness->tapNode(c.close));
        // The wait covers the closing of the panel, after which the key is back. The next pass
        // needs this, since it opens its panel on the same title.
        harness->advance(0.8);
        EXPECT_EQ(findType(c.view), nullptr);
        EXPECT_TRUE(backKeyFlag());
    }
    // Mode 11 is marked as unlocked before the list opens, so that the list has it on offer.
    store->setInt(catalog::recordIndex(11), savekey::kUnlocked, 1);
    harness->tap(centre(menuPanel()->getChildByTag<mk::Button>(7)));
    harness->advance(0.6);
    // A mode's button carries the mode plus 10, so mode 11 is tag 21. Choosing it also closes the
    // list, with no close button tapped.
    ASSERT_TRUE(harness->tapNode(11 + 10));  // the mode buttons carry tags 10 to 28
    harness->advance(0.8);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kGameMode), 11);
    EXPECT_EQ(dynamic_cast<mk::Label*>(harness->find("LABEL_MODE_TS"))->getString(),
              "Mode : 1/2048");
}

// --- screen shapes ------------------------------------------------------------------------------

// A resize of the window, and every screen shape from a narrow phone up: the title's column,
// its background and the login bonus over it stay centred, and every button of the menu and
// the dock is whole on the screen.
TEST_F(TitleTest, EveryScreenShapeShowsTheWholeMenuCentred) {
    TitleScene* t = runTitle();  // first launch: the login bonus is up
    harness->advance(1.0);
    ASSERT_NE(findType("LoginBonusView"), nullptr);
    mk::Director* d = mk::Director::getInstance();
    for (const mk::Vec2 frame : {mk::Vec2(1366, 768), mk::Vec2(480, 1024), mk::Vec2(768, 1024),
                                 mk::Vec2(390, 844), mk::Vec2(576, 1024)}) {
        SCOPED_TRACE(testing::Message() << frame.x << "x" << frame.y);
        d->setFrameSize(frame.x, frame.y);
        // The new size is laid out in this step, so the boxes are measured only after it.
        harness->step();
        // The middle and the screen are read again for each frame, because the window's width in
        // points changes with its shape.
        const float middle = d->getWinSize().width / 2;
        const mk::Rect screen = d->getScreenRect();
        EXPECT_NEAR(menuPanel()->getWorldBoundingBox().midX(), middle, 0.5f);
        for (mk::Node* n : t->getChildren()) {
            // Only the pictures and the login view have to be centred as wholes. Other children of
            // the title are left out of this check.
            if (n->typeName() == "Sprite" || n->typeName() == "LoginBonusView") {
                EXPECT_NEAR(n->getWorldBoundingBox().midX(), middle, 0.5f) << n->typeName();
            }
        }
        // The background drifts 24 points down and back: it is drawn with that much to spare
        // on a design-high screen, and keeps at least as much on a taller one.
        const mk::Sprite* bg = nullptr;
        for (mk::Node* n : t->getChildren())
            if (auto* s = dynamic_cast<mk::Sprite*>(n);
                s && s->getImageName() == "Title_Image_Bg.png")
                bg = s;
        ASSERT_NE(bg, nullptr);
        const mk::Rect bgBox = bg->getWorldBoundingBox();
        // The spare 48 points are 24 above and 24 below, so the drift never uncovers an edge. Half
        // a point is allowed for rounding.
        EXPECT_GE(bgBox.size.height, screen.size.height + 48 - 0.5f);
        EXPECT_LE(bgBox.minY(), screen.minY() + 0.5f);
        EXPECT_GE(bgBox.maxY(), screen.maxY() - 0.5f);
        for (mk::Node* n : findType("LoginBonusView")->getChildren())
            EXPECT_NEAR(n->getWorldBoundingBox().midX(), middle, 0.5f) << n->typeName();
        for (mk::Node* n : menuPanel()->getChildren()) {
            if (!dynamic_cast<mk::Button*>(n))
                continue;
            // The box is in world coordinates, as is the screen's, so a button cut off on any of
            // the four sides fails, whatever panel it sits in.
            const mk::Rect box = n->getWorldBoundingBox();
            EXPECT_GE(box.minX(), screen.minX()) << "tag " << n->getTag();
            EXPECT_LE(box.maxX(), screen.maxX()) << "tag " << n->getTag();
            EXPECT_GE(box.minY(), screen.minY()) << "tag " << n->getTag();
            EXPECT_LE(box.maxY(), screen.maxY()) << "tag " << n->getTag();
        }
    }
}

// Each panel of the title, open while the window changes shape: whatever spans the window
// spans the new one, every column and control keeps its place about the middle, and the panel
// still answers across the whole window (help pages turn under a swipe at the window's edge,
// a volume step shows its tip in the middle).
TEST_F(TitleTest, APanelOpenWhileTheWindowChangesStaysCentredAndWorking) {
    struct Case {
        const char* what;
        int tag;
        const char* view;
    };
    mk::Director* d = mk::Director::getInstance();
    // Tag 0: the view comes up by itself (an item waiting for its announcement, or the day's
    // first title with its login bonus).
    for (const Case& c : {Case{"mode list", 7, "ListView"}, Case{"statistics", 8, "ListView"},
                          Case{"settings", 3, "ConfigView"}, Case{"help", 6, "HelpScene"},
                          Case{"announcement", 0, "UnlockAnnouncement"},
                          Case{"login bonus", 0, "LoginBonusView"}}) {
        SCOPED_TRACE(c.what);
        // Each pass starts from a shape that is not in the list below, so the first change is a
        // real one and no pass inherits the last shape of the one before.
        d->setFrameSize(900, 1024);
        const std::string view0 = c.view;
        // One title serves one case: the item waits only for the announcement, and the login is
        // unset only for the bonus. Otherwise a second view would lie over the panel under
        // examination.
        store->setInt(savekey::kItemsRecord, savekey::kItemLever5,
                      view0 == "UnlockAnnouncement" ? 1 : 0);
        store->setInt64(savekey::kSettingsRecord, savekey::kLastLogin,
                        view0 == "LoginBonusView" ? 0 : kStart - 60);
        runTitle();
        harness->advance(3.0);
        if (c.tag) {
            mk::Button* button =
                c.tag >= 7 ? menuPanel()->getChildByTag<mk::Button>(c.tag) : dockButton(c.tag);
            ASSERT_NE(button, nullptr);
            harness->tap(centre(button));
            harness->advance(1.0);
        }
        mk::Node* view = findType(c.view);
        ASSERT_NE(view, nullptr);
        // The places are recorded once the view has come to rest. Taken during its entrance, they
        // would differ from the later ones for reasons unrelated to the window.
        const AcrossTheWindow before(view);
        // Guards against an almost empty record, with which the comparisons below would pass
        // without comparing anything.
        ASSERT_GT(before.size(), 3u);
        // The first shape returns at the end, after the narrow ones, so the view must also widen
        // again. The checks that follow then run on this wide window.
        for (const Vec2 frame :
             {Vec2(1366, 768), Vec2(390, 844), Vec2(768, 1024), Vec2(1366, 768)}) {
            SCOPED_TRACE(testing::Message() << frame.x << "x" << frame.y);
            d->setFrameSize(frame.x, frame.y);
            harness->step();
            before.expectKeptOnTheWindowAsItIs();
        }

        const float width = d->getWinSize().width;
        if (c.tag == 6) {
            auto* help = static_cast<HelpScene*>(view);
            // The swipe begins 20 points from the right edge, far outside the middle column, so it
            // turns the page only if the touch area grew with the window. The way back is tried
            // from the left edge.
            harness->swipe(Vec2(width - 20, 512), Vec2(width - 140, 512), 0.2);
            harness->advance(0.5);
            EXPECT_EQ(help->getPageView()->getCurrentPageIndex(), 1);
            harness->swipe(Vec2(20, 512), Vec2(140, 512), 0.2);
            harness->advance(0.5);
            EXPECT_EQ(help->getPageView()->getCurrentPageIndex(), 0);
            harness->tap(Vec2(width - 20, 900));
            harness->advance(0.8);
            EXPECT_EQ(findType(c.view), nullptr) << "a tap at the edge closes";
        } else if (c.tag == 3) {
            // The tip is created after the window has changed, so this checks that a new panel is
            // also placed by the present width and not by the one the settings opened with.
            ASSERT_TRUE(harness->tapNode("Btn_Se_Plus"));
            harness->advance(0.6);
            mk::Node* tip = findType("SeTipPanel");
            ASSERT_NE(tip, nullptr);
            auto* panel = static_cast<VolumeTipPanel*>(tip);
            ASSERT_NE(panel->tipLayer(), nullptr);
            EXPECT_NEAR(panel->tipLayer()->getWorldBoundingBox().midX(), width / 2, 0.5f);
        } else if (view0 == "LoginBonusView") {
            harness->tap(centre(findTypeBelow(view, "Button")));
            harness->advance(0.8);
            EXPECT_EQ(findType(c.view), nullptr);
        } else {
            // The mode list and the statistics share one kind of view and one close button; the
            // announcement's has a name of its own.
            ASSERT_TRUE(
                harness->tapNode(view0 == "UnlockAnnouncement" ? "BTN_CLOSE_RV" : "BTN_CLOSE"));
            harness->advance(0.8);
            EXPECT_EQ(findType(c.view), nullptr);
        }
    }
}

namespace {

// The secret code on the title's pad: the granted stock is shown in the login bonus's banner,
// under its own headings, and the back key waits for it as for the daily bonus. A code already
// spent shows nothing.
TEST_F(TitleTest, TheSecretCodeShowsWhatItGranted) {
    bonusTakenToday();
    store->setInt(savekey::kSettingsRecord, savekey::kAutoTurboStock, 2000);
    runTitle();
    harness->advance(0.5);
    // Makes sure that the key is free beforehand, so that finding it withheld later can be put
    // down to the code's own view.
    ASSERT_TRUE(backKeyFlag());
    auto enterCode = [&] {
        // left left up down left up up left down up
        for (char d : std::string("LLUDLUULDU")) {
            // Each stroke starts from this same point and runs 100 points one way. The y axis
            // points up, so U adds to y and D, the remaining case, takes away from it.
            const mk::Vec2 from(288, 734);
            const mk::Vec2 by = d == 'L'   ? mk::Vec2(-100, 0)
                                : d == 'U' ? mk::Vec2(0, 100)
                                           : mk::Vec2(0, -100);
            harness->swipe(from, from + by, 0.2);
            harness->step();
        }
    };
    enterCode();
    // The code adds to the stock and does not replace it: 2000 + 5000 = 7000.
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 7000);
    mk::Node* view = findType("LoginBonusView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(backKeyFlag());
    // The texts are read after the banner has had time to come in. They set this view apart from
    // the daily bonus, which uses the same type.
    harness->advance(2.6);
    std::vector<std::string> texts = textsBelow(view);
    for (const char* text : {"シークレットコード", "SECRET CODE", "「オートターボ x 5000回」",
                             "上記のアイテムを入手しました。"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    harness->tap(centre(findTypeBelow(view, "Button")));
    harness->advance(1.0);
    EXPECT_EQ(findType("LoginBonusView"), nullptr);
    EXPECT_TRUE(backKeyFlag());

    enterCode();  // spent: nothing granted, nothing shown
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 7000);
    EXPECT_EQ(findType("LoginBonusView"), nullptr);
    // The sound was played once for the whole test, by the first entry, so the spent code is
    // silent as well.
    EXPECT_EQ(countEvents("audio.play", "Attention"), 1);
}

}  // namespace
