// SPDX-License-Identifier: MIT
#include "game/views/ListView.h"

#include "game/savedata/ModeCatalog.h"
#include "game/views/ModePanel.h"
#include "game/views/PromoAppsStrip.h"
#include "game/views/StatisticsPanel.h"
#include "game/views/TotalsPanel.h"
#include "tests/game/views/ModesFixture.h"
#include "tests/support/CounterKeys.h"

using mk::Vec2;

namespace {

// The button of mode m carries the tag kFreeTag + m, so mode 0 has kFreeTag itself and mode 18 has
// kFreeTag + 18. The lookups below depend on ModePanel numbering its buttons in this order without
// gaps.
constexpr int kFreeTag = ModePanel::kFirstButtonTag;

// The comparisons are strict, so boxes that merely share an edge do not overlap: with a spanning x
// 0 to 10 and b 10 to 20, b.minX() < a.maxX() is 10 < 10 and the result is false.
bool overlap(const mk::Rect& a, const mk::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// Opens a real list over the fixture's owner and drives it with simulated touches. The tests then
// judge it from outside: by the mode number left in the settings record, by how often the closed
// callback ran, and by whether the owner still has a child. Buttons are looked up afresh on each
// call, because a list that closes takes its nodes with it.
class ListViewTest : public ModesTest {
protected:
    // The list is attached before it is filled, and time then runs past the entrance, so that the
    // centres read afterwards are resting positions. Tests that look at the entrance itself build
    // the list by hand instead.
    ListView* open(ListView::Content content) {
        list = ListView::create();
        EXPECT_NE(list, nullptr);
        owner->addChild(list, 10);
        list->createView(content);
        list->setOnClosed([this] { ++reports; });
        harness->advance(0.5);  // the entrance
        return list;
    }
    // Gives null when no node has the tag or the node is not a Button. A caller that dereferences
    // the result therefore needs the list, or a bare ModePanel, to be in the scene.
    mk::Button* modeButton(int mode) {
        return dynamic_cast<mk::Button*>(harness->findByTag(kFreeTag + mode));
    }
    Vec2 centreOfMode(int mode) { return mk::Harness::centreOf(modeButton(mode)); }
    Vec2 closeCentre() { return mk::Harness::centreOf(harness->find("BTN_CLOSE")); }
    int gameMode() const { return store->getInt(savekey::kSettingsRecord, savekey::kGameMode); }
    // Also false once the buttons are gone, so it says something about disabling only while the
    // list is still on screen. The callers ask right after the closing touch, before the exit has
    // run.
    bool anyModeButtonTouchable() {
        for (int m = 0; m < catalog::kModeCount; ++m)
            if (modeButton(m) && modeButton(m)->isTouchEnabled())
                return true;
        return false;
    }
    // Counts all children of the owner, so it works only in tests where the list is the sole
    // child.
    bool listIsGone() const { return owner->getChildrenCount() == 0; }

    ListView* list = nullptr;
    int reports = 0;  // times the view reported
};

// --- how the mode buttons are drawn -----------------------------------------------------

TEST_F(ListViewTest, ButtonStateFollowsUnlockFreezesAndCompletedLadders) {
    // Each row gives the stored values of one mode and the look expected from them. A locked
    // button takes picture 01, no touch and opacity 51, a fifth of 255; an open one takes 02 and a
    // cleared one 03, both at full opacity.
    struct Case {
        const char* what;
        int mode;
        int unlocked, freezes, laddersDone;
        const char* picture;
        bool touch;
        int opacity;
    };
    // Fixed modes and mode 0 count as cleared from their freeze count, STEP-UP only from its
    // ladder count. So mode 18 with 3 freezes and 0 ladders keeps picture 02, while mode 3 with 0
    // freezes and 5 ladders keeps it too.
    const Case cases[] = {
        {"locked fixed mode", 5, 0, 0, 0, "Bg_Boder_01.png", false, 51},
        {"locked even with freezes", 9, 0, 4, 0, "Bg_Boder_01.png", false, 51},
        {"open fixed mode", 10, 1, 0, 0, "Bg_Boder_02.png", true, 255},
        {"cleared fixed mode", 17, 1, 2, 0, "Bg_Boder_03.png", true, 255},
        {"free before its first freeze", 0, 1, 0, 0, "Bg_Boder_02.png", true, 255},
        {"free after a freeze", 0, 1, 1, 0, "Bg_Boder_03.png", true, 255},
        {"STEP-UP with cleared steps but no full ladder", 18, 1, 3, 0, "Bg_Boder_02.png", true,
         255},
        {"STEP-UP after a full ladder", 18, 1, 9, 1, "Bg_Boder_03.png", true, 255},
        {"a ladder count alone does not clear a fixed mode", 3, 1, 0, 5, "Bg_Boder_02.png", true,
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three values are written in every row, zeros included, because the store carries
        // over between rows and modes 0 and 18 appear twice. They must be in place before the
        // panel is created, as it is inspected straight afterwards.
        store->setInt(c.mode, savekey::kUnlocked, c.unlocked);
        store->setInt(c.mode, savekey::kFreezeCount, c.freezes);
        store->setInt(c.mode, ladderClearKey(), c.laddersDone);
        ModePanel* panel = ModePanel::create();
        ASSERT_NE(panel, nullptr);
        auto* button = panel->getChildByTag<mk::Button>(kFreeTag + c.mode);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getNormalImageName(), c.picture);
        EXPECT_EQ(button->isTouchEnabled(), c.touch);
        EXPECT_EQ(button->getOpacity(), c.opacity);
        EXPECT_EQ(button->getTitleText(), catalog::kModes[c.mode].panelTitle);
    }
}

TEST_F(ListViewTest, TheNineteenButtonsSitOnTheBackdropWithoutOverlapping) {
    for (int m = 0; m < catalog::kModeCount; ++m) store->setInt(m, savekey::kUnlocked, 1);
    open(ListView::Content::ModeSelect);
    const mk::Rect backdrop = harness->find("Dodai")->getWorldBoundingBox();
    std::vector<mk::Rect> boxes;
    for (int m = 0; m < catalog::kModeCount; ++m) {
        ASSERT_NE(modeButton(m), nullptr) << m;
        boxes.push_back(modeButton(m)->getWorldBoundingBox());
    }
    for (int a = 0; a < catalog::kModeCount; ++a) {
        // The boxes are upright rectangles, so having the lower left and upper right corners
        // inside the backdrop puts the whole button inside.
        EXPECT_TRUE(backdrop.containsPoint(boxes[a].origin) &&
                    backdrop.containsPoint(Vec2(boxes[a].maxX(), boxes[a].maxY())))
            << "button " << a << " leaves the backdrop";
        // Starting at a + 1 compares each pair once and never a button with itself; 19 buttons
        // make 171 pairs.
        for (int b = a + 1; b < catalog::kModeCount; ++b)
            EXPECT_FALSE(overlap(boxes[a], boxes[b])) << a << " overlaps " << b;
    }
    // Rows 62 points apart: 1/32 sits one row below 1/8, 1/1024 level with 1/2.
    EXPECT_FLOAT_EQ(centreOfMode(3).y - centreOfMode(5).y, 62);
    EXPECT_FLOAT_EQ(centreOfMode(10).y, centreOfMode(1).y);
    EXPECT_FLOAT_EQ(centreOfMode(18).y, centreOfMode(17).y);
}

// --- choosing a mode ----------------------------------------------------------------------

// The statistics page's luck chart fits the room between the history's lower frame and the
// close button, inside the backdrop's border, with none of its texts on top of another.
TEST_F(ListViewTest, TheLuckChartStaysInTheRoomBelowTheHistory) {
    // lowerFrameY is the y position, inside the history panel, of the sprite that forms its lower
    // frame. It differs by mode: 160 for mode 0, 233 for the fixed modes tried here.
    struct Case {
        int mode, games, freezes, shortest, longest;
        float lowerFrameY;
    };
    // The rows cover a usual record, an empty one with every count at 0, marks only 20 games apart
    // (500 and 520), and a spread from 1 to 880000.
    const Case cases[] = {
        {0, 60000, 12, 3, 15000, 160},
        {0, 0, 0, 0, 0, 160},
        {9, 3000, 5, 500, 520, 233},  // marks that crowd together
        {17, 900000, 3, 1, 880000, 233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.freezes << " freezes");
        // The page shows the mode named in the settings record and reads that mode's own record,
        // so both are written before the list opens.
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, c.mode);
        store->setInt(c.mode, savekey::kTotalGames, c.games);
        store->setInt(c.mode, savekey::kFreezeCount, c.freezes);
        store->setInt(c.mode, savekey::kShortest, c.shortest);
        store->setInt(c.mode, savekey::kLongest, c.longest);
        open(ListView::Content::Statistics);
        mk::Node* chart = harness->find("LuckChart");
        ASSERT_NE(chart, nullptr);
        mk::Node* history = chart->getParent();
        mk::Rect frame;
        // The frame is recognised by type and exact y position. Comparing floats with == works
        // here because 160 and 233 are whole numbers that a float holds exactly. If the layout
        // moves the sprite, nothing matches and the width check below stops the test.
        for (mk::Node* child : history->getChildren())
            if (child->getPositionY() == c.lowerFrameY && child->typeName() == "Sprite")
                frame = child->getWorldBoundingBox();
        ASSERT_GT(frame.size.width, 0);
        const mk::Rect close = harness->find("BTN_CLOSE")->getWorldBoundingBox();
        std::vector<mk::Rect> texts;
        for (mk::Node* n : chart->getChildren()) {
            const mk::Rect box = n->getWorldBoundingBox();
            // y grows upwards, so the chart's parts must have their top under the frame's bottom
            // edge and their bottom over the close button's top edge. At the sides they stay 20
            // points inside the frame.
            EXPECT_LE(box.maxY(), frame.minY()) << n->typeName();
            EXPECT_GE(box.minY(), close.maxY()) << n->typeName();
            EXPECT_GE(box.minX(), frame.minX() + 20) << n->typeName();
            EXPECT_LE(box.maxX(), frame.maxX() - 20) << n->typeName();
            if (n->typeName() == "Label")
                texts.push_back(box);
        }
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b)
                EXPECT_FALSE(overlap(texts[a], texts[b])) << a << " overlaps " << b;
        // The expected wording comes from the panel's own function, so this checks that the labels
        // receive the right values in the right order, not the wording itself.
        const auto lines = StatisticsPanel::luckLines(c.mode, c.freezes, c.shortest, c.longest);
        EXPECT_EQ(static_cast<mk::Label*>(chart->getChildByName("LuckShortest"))->getString(),
                  lines[0]);
        EXPECT_EQ(static_cast<mk::Label*>(chart->getChildByName("LuckLongest"))->getString(),
                  lines[1]);
        // The old list has to leave before the next row opens one, or the lookups by name could
        // find the previous row's chart.
        list->removeFromParent();
        harness->step();
    }
}

// STEP-UP's history fills its page, and the in-game menu's history has other panels below it.
TEST_F(ListViewTest, NoLuckChartForStepUpNorOutsideTheStatisticsPage) {
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, catalog::kStepUpMode);
    open(ListView::Content::Statistics);
    EXPECT_EQ(harness->find("LuckChart"), nullptr);
    // Mode 9 does get a chart on the statistics page, as the test above shows, so its absence here
    // comes from where the panel is hosted and not from the mode.
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 9);
    StatisticsPanel* inMenu = StatisticsPanel::create();
    owner->addChild(inMenu);
    EXPECT_EQ(harness->find("LuckChart"), nullptr);
}

TEST_F(ListViewTest, ChoosingAnOpenModeStoresItReportsOnceAndCloses) {
    store->setInt(catalog::recordIndex(12), savekey::kUnlocked, 1);
    open(ListView::Content::ModeSelect);
    harness->tap(centreOfMode(12));
    EXPECT_EQ(gameMode(), 12);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(soundsPlayed("Mode_CLOSE.wav"), 1);
    EXPECT_FALSE(anyModeButtonTouchable());
    EXPECT_FALSE(dynamic_cast<mk::Button*>(harness->find("BTN_CLOSE"))->isTouchEnabled());
    // These taps land while the exit is still running. Mode 0 is open without being unlocked here,
    // so a button left active would change the stored 12 to 0 or raise the count to 2.
    harness->tap(centreOfMode(0));
    harness->tap(closeCentre());
    harness->advance(0.35);
    EXPECT_TRUE(listIsGone());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(gameMode(), 12);
}

TEST_F(ListViewTest, ALockedModeCannotBeChosen) {
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 0);
    open(ListView::Content::ModeSelect);
    harness->tap(centreOfMode(16));
    // Longer than the 0.35 s in which the other tests see a closing list vanish, so a list still
    // present was never closed.
    harness->advance(0.4);
    EXPECT_EQ(gameMode(), 0);
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(listIsGone());
    // The locked button takes no touch itself, yet the tap must still stop at the list.
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ListViewTest, OnlyTheFirstHeldButtonCountsAndATitleTurnsGreenWhileHeld) {
    for (int m : {1, 2}) store->setInt(m, savekey::kUnlocked, 1);
    open(ListView::Content::ModeSelect);
    harness->touchDown(centreOfMode(1), 0);
    harness->touchDown(centreOfMode(2), 1);
    harness->step();
    EXPECT_EQ(modeButton(1)->getTitleColor(), (mk::Color3B{0, 255, 0}));
    EXPECT_EQ(modeButton(2)->getTitleColor(), (mk::Color3B{255, 255, 255}));
    // The second finger lifts first and chooses nothing, because the hold belongs to finger 0.
    // When that one lifts, mode 1 is stored.
    harness->touchUp(centreOfMode(2), 1);
    harness->step();
    EXPECT_EQ(reports, 0);
    harness->touchUp(centreOfMode(1), 0);
    EXPECT_EQ(gameMode(), 1);
    EXPECT_EQ(reports, 1);
}

// The panel tells its owner which mode was chosen, as it stores it.
TEST_F(ListViewTest, TheModePanelReportsTheModeItStored) {
    store->setInt(catalog::recordIndex(5), savekey::kUnlocked, 1);
    ModePanel* panel = ModePanel::create();
    ASSERT_NE(panel, nullptr);
    std::vector<int> chosen;
    panel->setOnChosen([&chosen](int mode) { chosen.push_back(mode); });
    owner->addChild(panel, 10);
    harness->advance(0.5);
    harness->tap(centreOfMode(5));
    // Comparing the whole vector checks the number of calls along with the value: a second call
    // would make it {5, 5}.
    EXPECT_EQ(chosen, std::vector<int>{5});
    EXPECT_EQ(gameMode(), 5);
}

TEST_F(ListViewTest, SlidingOffAButtonReleasesTheHoldWithoutChoosing) {
    open(ListView::Content::ModeSelect);
    harness->touchDown(centreOfMode(0));
    harness->touchMove(Vec2(20, 20));
    harness->touchUp(Vec2(20, 20));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(modeButton(0)->getTitleColor(), (mk::Color3B{255, 255, 255}));
    harness->tap(centreOfMode(0));  // the hold was freed, so a new press chooses
    EXPECT_EQ(reports, 1);
}

// --- closing --------------------------------------------------------------------------------

TEST_F(ListViewTest, TheCloseButtonReportsOnceAndSwitchesTheModeButtonsOff) {
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 4);
    open(ListView::Content::ModeSelect);
    harness->touchDown(closeCentre());
    EXPECT_EQ(harness->find("BTN_CLOSE")->getColor(), (mk::Color3B{128, 128, 128}));
    harness->touchUp(closeCentre());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(soundsPlayed("Mode_CLOSE.wav"), 1);
    EXPECT_FALSE(anyModeButtonTouchable());
    harness->tap(centreOfMode(0));
    harness->advance(0.35);
    EXPECT_TRUE(listIsGone());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(gameMode(), 4);
}

// A finger already resting on one control when the other closes the list still ends there.
TEST_F(ListViewTest, AFingerLeftOnTheOtherControlCannotReportASecondTime) {
    struct Case {
        const char* what;
        bool modeFirst;
        int expectedMode;
    };
    for (const Case& c :
         {Case{"mode released first", true, 0}, Case{"close released first", false, 7}}) {
        SCOPED_TRACE(c.what);
        reports = 0;
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 7);
        open(ListView::Content::ModeSelect);
        // Both points are read before any touch, so that each finger lifts exactly where it landed
        // even though the first release starts the exit.
        const Vec2 mode = centreOfMode(0), close = closeCentre();
        harness->touchDown(mode, 0);
        harness->touchDown(close, 1);
        harness->step();
        // Whichever control is released first decides the result. Releasing mode 0 first stores 0
        // over the 7; releasing the close button first leaves the 7, and the later release on mode
        // 0 must not change it.
        if (c.modeFirst) {
            harness->touchUp(mode, 0);
            harness->touchUp(close, 1);
        } else {
            harness->touchUp(close, 1);
            harness->touchUp(mode, 0);
        }
        harness->advance(0.35);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(gameMode(), c.expectedMode);
        EXPECT_TRUE(listIsGone());
    }
}

TEST_F(ListViewTest, TheListSwallowsEveryTouchWhileItIsOpen) {
    open(ListView::Content::Statistics);
    harness->tap(Vec2(10, 10));
    harness->tap(Vec2(288, 600));
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(reports, 0);
}

// --- what the container hosts -------------------------------------------------------------

TEST_F(ListViewTest, EachContentFillsTheBackdropOnce) {
    using Content = ListView::Content;
    struct Case {
        Content content;
        std::vector<std::string> hosted;  // type names of the backdrop's children
        bool modeFlag;
    };
    const Case cases[] = {
        {Content::ModeSelect, {"ModePanel"}, true},
        {Content::Statistics, {"TotalsPanel", "StatisticsPanel", "PromoAppsStrip"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeFlag);
        ListView* view = ListView::create();
        owner->addChild(view, 10);
        view->createView(c.content);
        // A filled list takes no second panel.
        view->createView(c.content == Content::ModeSelect ? Content::Statistics
                                                          : Content::ModeSelect);
        mk::Node* backdrop = harness->find("Dodai");
        ASSERT_NE(backdrop, nullptr);
        std::vector<std::string> hosted;
        for (mk::Node* child : backdrop->getChildren()) {
            if (child->getName() == "Dodai_Foot")
                continue;  // the plate's own lower end
            hosted.push_back(child->typeName());
            EXPECT_TRUE(child->isCascadeOpacityEnabled()) << child->typeName();
            EXPECT_EQ(child->getLocalZOrder(), 10);
            const Vec2 expected =
                child->typeName() == "PromoAppsStrip" ? Vec2(288, 694) : Vec2(0, 0);
            EXPECT_EQ(child->getPosition(), expected) << child->typeName();
        }
        // Compares order as well as content, so the panels must be added in the listed sequence,
        // with none from the refused second call.
        EXPECT_EQ(hosted, c.hosted);
        EXPECT_EQ(view->isModeList(), c.modeFlag);
        EXPECT_NE(harness->find("BTN_CLOSE"), nullptr);
        view->removeFromParent();
        harness->step();
    }
}

TEST_F(ListViewTest, EntranceAndExitMoveTheBackdropAndTheCloseButton) {
    // Built without open(), which would run past the entrance and hide the starting position.
    list = ListView::create();
    owner->addChild(list, 10);
    list->createView(ListView::Content::Statistics);
    list->setOnClosed([this] { ++reports; });
    mk::Node* backdrop = harness->find("Dodai");
    mk::Node* close = harness->find("BTN_CLOSE");
    EXPECT_EQ(backdrop->getPosition(), Vec2(288, 2000));
    EXPECT_EQ(backdrop->getOpacity(), 0);
    harness->advance(0.45);
    EXPECT_EQ(backdrop->getPosition(), Vec2(288, 1080));
    EXPECT_EQ(close->getPosition(), Vec2(288, 160));
    EXPECT_EQ(backdrop->getOpacity(), 255);
    EXPECT_EQ(close->getOpacity(), 255);
    // The panels fade with the backdrop.
    mk::Label* heading = labelWithText(backdrop, "DATA");
    ASSERT_NE(heading, nullptr);
    // The displayed opacity takes in the parents' opacity, so it shows whether the backdrop's fade
    // reaches the text inside the panel.
    EXPECT_EQ(heading->getDisplayedOpacity(), 255);

    harness->tap(mk::Harness::centreOf(close));
    // Partway through the exit the two parts separate: the backdrop rises from 1080 while the
    // close button sinks from 160.
    harness->advance(0.15);
    EXPECT_GT(backdrop->getPositionY(), 1080);
    EXPECT_LT(heading->getDisplayedOpacity(), 255);
    EXPECT_LT(close->getPositionY(), 160);
    harness->advance(0.2);
    EXPECT_TRUE(listIsGone());
    EXPECT_EQ(reports, 1);
}

TEST_F(ListViewTest, ClosingDuringTheEntranceLeavesCleanly) {
    list = ListView::create();
    owner->addChild(list, 10);
    list->createView(ListView::Content::ModeSelect);
    list->setOnClosed([this] { ++reports; });
    harness->advance(0.2);
    mk::Node* backdrop = harness->find("Dodai");
    // Calls the close handler directly at 0.2 s, while the backdrop is still on its way in.
    list->Event_List_Close(harness->find("BTN_CLOSE"), mk::Button::TouchEventType::Ended);
    // This brings the clock to 0.45 s after creation, when an undisturbed entrance would have the
    // backdrop at 1080. A height above 1500 shows that only the exit is moving it.
    harness->advance(0.25);
    EXPECT_GT(backdrop->getPositionY(), 1500) << "the entrance ease must not pull it back";
    harness->advance(0.1);
    EXPECT_TRUE(listIsGone());
    EXPECT_EQ(reports, 1);
}

}  // namespace
