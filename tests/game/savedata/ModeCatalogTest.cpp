// SPDX-License-Identifier: MIT
#include "game/savedata/ModeCatalog.h"

#include <gtest/gtest.h>

#include "game/savedata/SaveStore.h"

// The tables must agree with the save file: every counter name they use is a key that a
// first start creates, in the record where the game looks for it.
TEST(ModeCatalog, NamesMatchTheSaveRecords) {
    const mk::ValueMap free = SaveStore::defaultRecord(savekey::kFreeRecord);
    const mk::ValueMap stepUp = SaveStore::defaultRecord(savekey::kStepUpRecord);
    const mk::ValueMap items = SaveStore::defaultRecord(savekey::kItemsRecord);
    // Only the Free-mode classes 13 to 17 have a counter, named after their odds.
    for (int id = 1; id <= catalog::kOddsIdMax; ++id) {
        std::string_view counter = catalog::oddsId(id).freeCounter;
        EXPECT_EQ(counter.empty(), id < 13) << id;
        if (counter.empty())
            continue;
        EXPECT_EQ(free.count(std::string(counter)), 1u) << id;
        EXPECT_EQ(counter, "1/" + std::to_string(catalog::oddsIdDenominator(id)));
    }
    for (int s = 0; s < catalog::kStepCount; ++s)
        EXPECT_EQ(stepUp.count(std::string(catalog::stepClearCounter(s))), 1u) << s;
    for (int m = 1; m < catalog::kModeCount; ++m)
        EXPECT_EQ(items.count(std::string(catalog::unlockItem(m))), 1u) << m;
    EXPECT_TRUE(catalog::unlockItem(0).empty());
}

TEST(ModeCatalog, LookupsByModeStepAndOddsId) {
    EXPECT_EQ(catalog::recordIndex(0), 0);
    EXPECT_EQ(catalog::recordIndex(18), 18);  // no mode reaches data_19 or data_20
    EXPECT_EQ(catalog::modeOddsDenominator(1), 2);
    EXPECT_EQ(catalog::modeOddsDenominator(16), 65536);
    EXPECT_EQ(catalog::modeOddsDenominator(17), 98304);
    EXPECT_EQ(catalog::stepOddsId(0), 9);  // a STEP-UP freeze stores the step's id, not 18
    EXPECT_EQ(catalog::stepOddsId(8), 1);
    EXPECT_EQ(catalog::stepLimit(0), 512);
    EXPECT_EQ(catalog::step(3).music, "mission02");
    EXPECT_EQ(catalog::playLabel(18, 0, false), "STEP-UP 1/512");
    EXPECT_EQ(catalog::playLabel(18, 8, true), "Free 1/2");
    EXPECT_EQ(catalog::titleLabel(18, 2, true), "Mode : Free 1/128");
    EXPECT_EQ(catalog::titleLabel(5, 0, true), "Mode : 1/32");
    EXPECT_EQ(catalog::playLabel(0, 0, false), "Free");
    EXPECT_EQ(catalog::oddsId(7).telop, "Telop_128.png");
    EXPECT_EQ(catalog::oddsId(1).resultMusic, "result02");
    // Out-of-range ids never read past a table.
    EXPECT_EQ(catalog::mode(19).id, 0);
    EXPECT_EQ(catalog::step(-1).step, 0);
    EXPECT_EQ(catalog::oddsIdDenominator(0), 0);
    EXPECT_EQ(catalog::oddsIdDenominator(18), 0);
}
