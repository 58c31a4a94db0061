// SPDX-License-Identifier: MIT
#include <climits>

#include "game/app/GameSetup.h"
#include "game/savedata/ModeCatalog.h"
#include "game/views/ModePanel.h"
#include "game/views/StatisticsPanel.h"
#include "game/views/TotalsPanel.h"
#include "tests/game/views/ModesFixture.h"
#include "tests/support/CounterKeys.h"

using mk::Vec2;

namespace {

// Checks the two panels that show saved play counts: the history of one mode and the totals over
// the modes. A test writes counters into the store, builds a panel and looks for the expected
// texts and positions among its nodes. The order matters, because a panel takes its numbers when
// it is created and does not follow later changes. history() therefore stores the mode in the
// settings record first, which is where create() finds it. only() looks for a text anywhere below
// a node, while frameCaption() picks a frame by its height.
class StatisticsPanelTest : public ModesTest {
protected:
    StatisticsPanel* history(int mode) {
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, mode);
        StatisticsPanel* panel = StatisticsPanel::create();
        // ASSERT_NE cannot be used here, since it returns without a value and this function
        // returns a pointer. A null panel is reported and still handed to the caller.
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // The label showing `text`, which must be there exactly once.
    mk::Label* only(const mk::Node* root, const std::string& text) {
        int n = 0;
        // Each exact match adds one. The whole string must be equal, so "5回" is not found inside
        // "15回" or inside a longer line that ends with it.
        for (const std::string& t : textsBelow(root)) n += t == text;
        EXPECT_EQ(n, 1) << text;
        return labelWithText(root, text);
    }
    // The caption of the frame at height y.
    std::string frameCaption(const mk::Node* panel, float y) {
        // Looks at direct children only and compares heights exactly, so callers must pass the
        // very y of the frame. A sprite at that height with no label, or with several, is passed
        // over and the search goes on.
        for (mk::Node* child : panel->getChildren())
            if (child->typeName() == "Sprite" && child->getPositionY() == y)
                if (auto labels = labelsBelow(child); labels.size() == 1)
                    return labels[0]->getString();
        // A text that no caption equals, so the failed comparison itself tells what went wrong.
        return "<no frame at this height>";
    }
};

TEST_F(StatisticsPanelTest, AverageLine) {
    struct Case {
        int games, freezes;
        const char* line;
    };
    // The line shows games per freeze with one decimal: 1000 / 3 gives 333.3 and 5 / 7 gives 0.7.
    // Without freezes there is nothing to divide by, and the plain number of games follows "0/".
    const Case cases[] = {
        {0, 0, "平均：0/0"},
        {57, 0, "平均：0/57"},
        {1000, 3, "平均：1/333.3"},
        {10, 4, "平均：1/2.5"},
        {65536, 1, "平均：1/65536.0"},
        {5, 7, "平均：1/0.7"},
        {INT_MAX, 0, "平均：0/2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatisticsPanel::averageLine(c.games, c.freezes), c.line)
            << c.games << "/" << c.freezes;
}

TEST_F(StatisticsPanelTest, TotalsOverwriteWhateverRecordNineteenHeld) {
    // Stale totals that must be replaced, not added to. The number of plays started is different:
    // it is not summed from the modes, and the panel shows the stored 12 as it is.
    store->setInt(savekey::kSettingsRecord, savekey::kAllGames, 999999);
    store->setInt(savekey::kSettingsRecord, savekey::kAllFreezes, 77);
    store->setInt(savekey::kSettingsRecord, savekey::kPlaysStarted, 12);
    // The games add up to 1000 + 234 + 6 = 1240 and the freezes to 2 + 3 = 5.
    store->setInt(savekey::kFreeRecord, savekey::kTotalGames, 1000);
    store->setInt(catalog::recordIndex(5), savekey::kTotalGames, 234);
    store->setInt(savekey::kStepUpRecord, savekey::kTotalGames, 6);  // STEP-UP counts too
    store->setInt(savekey::kFreeRecord, savekey::kFreezeCount, 2);
    store->setInt(savekey::kStepUpRecord, savekey::kFreezeCount, 3);
    TotalsPanel* panel = TotalsPanel::create();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAllGames), 1240);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAllFreezes), 5);

    struct Row {
        const char* caption;
        const char* value;
        float y;
    };
    // Captions are anchored at their left edge and values at their right edge, so a longer number
    // grows leftward from x 532. The rows are 46 apart.
    for (const Row& r : {Row{"総回転数", "1240Ｇ", 492}, Row{"総フリーズ回数", "5回", 446},
                         Row{"遊戯開始回数", "12回", 400}}) {
        mk::Label* caption = only(panel, r.caption);
        mk::Label* value = only(panel, r.value);
        ASSERT_TRUE(caption && value) << r.caption;
        EXPECT_EQ(caption->getPosition(), Vec2(44, r.y));
        EXPECT_EQ(caption->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(value->getPosition(), Vec2(532, r.y));
        EXPECT_EQ(value->getAnchorPoint(), Vec2(1, 0.5f));
    }
    EXPECT_NE(only(panel, "DATA"), nullptr);
    // Only the memory changes; the file waits for the next save point.
    EXPECT_EQ(countEvents("save.write"), 0);
}

// Counts are kept in 64 bits: every page that shows or sums them reads them whole, on either
// side of 2^31 and 2^32, where a 32-bit read turns negative or back to small numbers.
TEST_F(StatisticsPanelTest, CountsPastThirtyTwoBitsAreShownAndSummedWhole) {
    struct Case {
        std::int64_t games, freezes;
        const char* totalRow;
        const char* average;
    };
    // The totals keep every digit, but the average goes through a float with 24 significant bits.
    // 2147483647 therefore appears there as 2147483648.0, while 3000000000 is a multiple of 256,
    // the float spacing at that size, and stays exact.
    const Case cases[] = {
        {2147483647, 1, "累計Ｇ数：2147483647Ｇ", "平均：1/2147483648.0"},
        {2147483648, 2, "累計Ｇ数：2147483648Ｇ", "平均：1/1073741824.0"},
        {3000000000, 0, "累計Ｇ数：3000000000Ｇ", "平均：0/3000000000"},
        {3000000000, 1, "累計Ｇ数：3000000000Ｇ", "平均：1/3000000000.0"},
        {4294967296, 4294967296, "累計Ｇ数：4294967296Ｇ", "平均：1/1.0"},
        {4294967297, 1, "累計Ｇ数：4294967297Ｇ", "平均：1/4294967296.0"},  // single precision
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalRow);
        // Without the reset, counts from the case before would enter the totals. The fixture's
        // pointer is fetched again afterwards, because the helpers and the checks below go through
        // it.
        SaveStore::resetForTests();
        store = SaveStore::getInstance();
        store->setInt64(catalog::recordIndex(9), savekey::kTotalGames, c.games);
        store->setInt64(catalog::recordIndex(9), savekey::kFreezeCount, c.freezes);
        store->setInt64(catalog::recordIndex(9), savekey::kShortest, c.games);
        store->setInt64(catalog::recordIndex(9), savekey::kLongest, c.games);
        // A second mode with the same games and no freezes: the total of games must be twice
        // c.games, while the freezes stay at c.freezes.
        store->setInt64(catalog::recordIndex(3), savekey::kTotalGames, c.games);
        StatisticsPanel* panel = history(9);
        EXPECT_NE(only(panel, c.totalRow), nullptr);
        EXPECT_EQ(frameCaption(panel, 233), c.average);
        const std::string games = std::to_string(c.games);
        EXPECT_NE(only(panel, "最短：" + games + "Ｇ"), nullptr);
        EXPECT_NE(only(panel, "最長：" + games + "Ｇ"), nullptr);
        EXPECT_NE(only(panel, "フリーズ回数：" + std::to_string(c.freezes) + "回"), nullptr);

        TotalsPanel* data = TotalsPanel::create();
        ASSERT_NE(data, nullptr);
        // For 2147483648 games the sum is 4294967296, whose low 32 bits are all zero, so a sum cut
        // to 32 bits would show as 0.
        EXPECT_EQ(store->getInt64(savekey::kSettingsRecord, savekey::kAllGames), 2 * c.games);
        EXPECT_NE(only(data, std::to_string(2 * c.games) + "Ｇ"), nullptr);
        // Not only(), because the row of plays started ends in 回 as well: with no freezes, "0回"
        // can be there twice.
        EXPECT_NE(labelWithText(data, std::to_string(c.freezes) + "回"), nullptr);

        store->setInt(catalog::recordIndex(9), savekey::kUnlocked, 1);
        // One freeze or more turns an unlocked mode from Open to Cleared. The case with 4294967296
        // freezes matters most here, as its low 32 bits are zero and a narrow read would give
        // Open.
        EXPECT_EQ(ModePanel::stateOf(store, 9),
                  c.freezes ? ModePanel::ButtonState::Cleared : ModePanel::ButtonState::Open);

        const mk::SessionSummary summary = gameSessionSummary();
        // The order is part of the check: games first, then freezes, both as unsigned numbers.
        EXPECT_EQ(summary.counts,
                  (std::vector<std::uint64_t>{static_cast<std::uint64_t>(2 * c.games),
                                              static_cast<std::uint64_t>(c.freezes)}));
    }
}

// A damaged record could hold counts whose sum does not fit even 64 bits: the total stops at
// the largest value instead of wrapping.
TEST_F(StatisticsPanelTest, TotalsStopAtTheLargestNumberInsteadOfWrapping) {
    // Two of these halves add up to LLONG_MAX - 1, so it is the third record that would overflow.
    for (int m = 0; m < 3; ++m) store->setInt64(m, savekey::kTotalGames, LLONG_MAX / 2);
    // The same at the other end: LLONG_MIN and -1 together would pass below the smallest value,
    // and the sum must stay at LLONG_MIN.
    store->setInt64(catalog::recordIndex(7), savekey::kFreezeCount, LLONG_MIN);
    store->setInt64(catalog::recordIndex(8), savekey::kFreezeCount, -1);
    ASSERT_NE(TotalsPanel::create(), nullptr);
    EXPECT_EQ(store->getInt64(savekey::kSettingsRecord, savekey::kAllGames), LLONG_MAX);
    EXPECT_EQ(store->getInt64(savekey::kSettingsRecord, savekey::kAllFreezes), LLONG_MIN);
}

TEST_F(StatisticsPanelTest, FreeModeHistoryAndItsMissionCaption) {
    store->setInt(savekey::kFreeRecord, savekey::kFreezeCount, 3);
    store->setInt(savekey::kFreeRecord, savekey::kTotalGames, 1000);
    store->setInt(savekey::kFreeRecord, savekey::kShortest, 12);
    store->setInt(savekey::kFreeRecord, savekey::kLongest, 700);
    // The counter for 15 belongs to the 1/32768 row, 32768 being 2 to the power of 15. That is the
    // third row, which is why its value is looked up at rowY[2] below.
    store->setInt(savekey::kFreeRecord, freeCounterKey(15), 2);
    StatisticsPanel* panel = history(0);
    EXPECT_EQ(frameCaption(panel, 344), "Freeモードの履歴");
    EXPECT_EQ(frameCaption(panel, 160), "平均：1/333.3");
    EXPECT_EQ(only(panel, "フリーズ回数：3回")->getPosition(), Vec2(61, 306));
    EXPECT_EQ(only(panel, "累計Ｇ数：1000Ｇ")->getPosition(), Vec2(61, 275));
    EXPECT_EQ(only(panel, "最短：12Ｇ")->getPosition(), Vec2(61, 244));
    EXPECT_EQ(only(panel, "最長：700Ｇ")->getPosition(), Vec2(61, 213));
    // The rare odds, top to bottom, each value beside its caption.
    const char* odds[] = {"1/8192：", "1/16384：", "1/32768：", "1/65536：", "1/98304："};
    const float rowY[] = {305.0f, 280.6f, 256.2f, 231.8f, 207.4f};
    for (int k = 0; k < 5; ++k) {
        mk::Label* caption = only(panel, odds[k]);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getPosition(), Vec2(423, rowY[k])) << k;
        EXPECT_EQ(caption->getAnchorPoint(), Vec2(1, 0.5f));
    }
    EXPECT_EQ(labelWithText(panel, "2回")->getPosition(), Vec2(427, rowY[2]));

    // The mission caption takes over only while the free record says STEP-UP.
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 3);
    // The same key holds a string in the free record and a step number in the STEP-UP record. Step
    // 0 stands for 1/512 and each step halves the number, so step 3 gives 512 / 8 = 64.
    store->setString(savekey::kFreeRecord, savekey::kCurrentMode, savekey::kFreeModeStepUp);
    EXPECT_EQ(frameCaption(history(0), 344), "現在Free 1/64モード");
    store->setString(savekey::kFreeRecord, savekey::kCurrentMode, savekey::kFreeModeNormal);
    EXPECT_EQ(frameCaption(history(0), 344), "Freeモードの履歴");
}

TEST_F(StatisticsPanelTest, ProbabilityModeHistory) {
    struct Case {
        int mode;
        int games, freezes;
        const char* heading;
        const char* average;
    };
    // The first mode, one in the middle and a high one whose odds are not a power of two. With
    // 200000 games and 2 freezes the average is 100000.0.
    const Case cases[] = {
        {1, 0, 0, "1/2モードの履歴", "平均：0/0"},
        {10, 5000, 0, "1/1024モードの履歴", "平均：0/5000"},
        {17, 200000, 2, "1/98304モードの履歴", "平均：1/100000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        store->setInt(c.mode, savekey::kTotalGames, c.games);
        store->setInt(c.mode, savekey::kFreezeCount, c.freezes);
        // Both values depend on the mode and differ from each other, so swapped lines or a wrong
        // record would show: mode 17 has 57 and 107.
        store->setInt(c.mode, savekey::kShortest, 40 + c.mode);
        store->setInt(c.mode, savekey::kLongest, 90 + c.mode);
        StatisticsPanel* panel = history(c.mode);
        EXPECT_EQ(frameCaption(panel, 344), c.heading);
        EXPECT_EQ(frameCaption(panel, 233), c.average);
        char text[64];
        std::snprintf(text, sizeof text, "最短：%dＧ", 40 + c.mode);
        EXPECT_EQ(only(panel, text)->getPosition(), Vec2(337, 306));
        std::snprintf(text, sizeof text, "最長：%dＧ", 90 + c.mode);
        EXPECT_EQ(only(panel, text)->getPosition(), Vec2(337, 275));
        std::snprintf(text, sizeof text, "フリーズ回数：%d回", c.freezes);
        EXPECT_EQ(only(panel, text)->getPosition(), Vec2(61, 306));
    }
}

TEST_F(StatisticsPanelTest, StepUpHistoryListsClearsFromOneInTwoDown) {
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 6);
    store->setInt(savekey::kStepUpRecord, savekey::kChallengeCount, 11);
    store->setInt(savekey::kStepUpRecord, savekey::kTotalGames, 3456);
    // Every step gets its own count, 10 to 90 after the factor of ten, so a row that shows the
    // count of another step fails.
    const int clears[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 1/2 .. 1/512
    const int odds[9] = {2, 4, 8, 16, 32, 64, 128, 256, 512};
    // clears[k] and odds[k] run from the last step (1/2) to the first (1/512).
    for (int k = 0; k < 9; ++k)
        store->setInt(savekey::kStepUpRecord, stepClearKey(catalog::kStepCount - 1 - k),
                      clears[k] * 10);
    StatisticsPanel* panel = history(18);
    EXPECT_EQ(frameCaption(panel, 344), "現在STEP-UP 1/8モード");
    // The successes equal the clears of the last step, 1/2, which are clears[0] * 10 = 10. They
    // are not the sum over all steps, which would be 450.
    EXPECT_EQ(frameCaption(panel, 64), "成功回数：10回");
    EXPECT_NE(only(panel, "チャレンジ回数：11回"), nullptr);
    EXPECT_NE(only(panel, "累計Ｇ数：3456Ｇ"), nullptr);
    for (int k = 0; k < 9; ++k) {
        char caption[32], value[32];
        std::snprintf(caption, sizeof caption, "1/%dクリア：", odds[k]);
        std::snprintf(value, sizeof value, "%d回", clears[k] * 10);
        // Each row lies 24.4 below the one before, from 305 for 1/2 down to 109.8 for 1/512.
        const float y = static_cast<float>(305.0 - 24.4 * k);
        mk::Label* c = only(panel, caption);
        mk::Label* v = only(panel, value);
        ASSERT_TRUE(c && v) << k;
        EXPECT_EQ(c->getPosition(), Vec2(462, y));
        EXPECT_EQ(v->getPosition(), Vec2(466, y));
    }
    // No average line in STEP-UP.
    for (const std::string& t : textsBelow(panel)) EXPECT_EQ(t.find("平均"), std::string::npos);
}

TEST_F(StatisticsPanelTest, AStepOutOfRangeInMemoryFallsBackToTheFirstStep) {
    // A step that is too high is not cut to the last one, which would read 1/2. Like the -1 below,
    // it goes back to step 0, shown as 1/512.
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 42);
    EXPECT_EQ(frameCaption(history(18), 344), "現在STEP-UP 1/512モード");
    store->setString(savekey::kFreeRecord, savekey::kCurrentMode, savekey::kFreeModeStepUp);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, -1);
    EXPECT_EQ(frameCaption(history(0), 344), "現在Free 1/512モード");
}

TEST_F(StatisticsPanelTest, PanelsAreBuiltOnceAndDoNotFollowLaterChanges) {
    store->setInt(catalog::recordIndex(4), savekey::kTotalGames, 10);
    StatisticsPanel* panel = history(4);
    // The panel has no parent that would own it, so the test holds a reference of its own while it
    // changes the store. The release() at the end must stay paired with this call.
    panel->retain();
    store->setInt(catalog::recordIndex(4), savekey::kTotalGames, 20);
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 0);
    // The settings now say mode 0 and the record says 20 games, yet the panel keeps the mode and
    // the count it was built with.
    EXPECT_EQ(panel->mode(), 4);
    EXPECT_NE(labelWithText(panel, "累計Ｇ数：10Ｇ"), nullptr);
    panel->release();
}

}  // namespace
