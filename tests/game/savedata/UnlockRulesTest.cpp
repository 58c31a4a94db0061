// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"
#include "tests/support/CounterKeys.h"

namespace {

using Items = std::vector<std::string>;

// Runs the unlock rules against a real save store. A test arranges records, counters or item
// states, calls evaluate(), then reads back the item states, the modes' unlocked flags and
// releaseList, the queue of items to announce. The fixture gives every test its own directory and
// a fresh store singleton, so no result depends on what an earlier test saved. The two table tests
// repeat that reset for each row, because an item granted in one row would stop its rule from
// firing in a later one.
class UnlockRulesTest : public ::testing::Test {
protected:
    // The writable path is set and the old singleton dropped before getInstance(), so that the
    // store behind s is created for this test's directory and not for an earlier one.
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("mk-unlock-rules-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run with the same process id may have left if it ended before TearDown().
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        mk::FileUtils::getInstance().setWritablePath(dir.string());
        SaveStore::resetForTests();
        s = SaveStore::getInstance();
    }
    void TearDown() override {
        // Drops the store before its directory goes; s must not be used after this.
        SaveStore::resetForTests();
        std::filesystem::remove_all(dir);
    }
    // Gives the raw number of an item's state: the tests see 0 for an item not yet granted and 2
    // once evaluate() has queued it.
    int item(const char* key) const { return s->getInt(savekey::kItemsRecord, key); }
    // Runs the rules; true while items wait for their announcement.
    bool evaluate() {
        // The result tells that something is waiting, not that this call granted it: a second run
        // with an unchanged queue returns true as well.
        unlock::evaluate(*s);
        return unlock::hasPending(*s);
    }

    std::filesystem::path dir;
    // Borrowed from the singleton, so it has to be fetched again after each resetForTests(), as
    // the table loops do.
    SaveStore* s = nullptr;
};

// Meets the whole condition of rule A, which looks at modes 1 to 18. Mode 0 is not part of it.
void unlockAll(SaveStore* s) {
    for (int m = 1; m <= 18; ++m) s->setInt(m, savekey::kUnlocked, 1);
}

// Each row meets one rule's conditions and expects that rule's item alone in the queue. D and E
// have no row because both hang on the ladder clear and fire together; the test of the fixed order
// covers them.
TEST_F(UnlockRulesTest, EachRuleGrantsItsItemAndOpensItsModes) {
    struct Case {
        const char* rule;
        std::function<void(SaveStore*)> arrange;
        const char* item;
        std::vector<int> opened;
    };
    const std::vector<Case> cases = {
        {"A", unlockAll, savekey::kItemLever100, {}},
        {"B",
         [](SaveStore* s) { s->setInt(catalog::recordIndex(17), savekey::kFreezeCount, 1); },
         savekey::kItemLeverEndless,
         {}},
        {"C",
         [](SaveStore* s) {
             // Rule C wants a freeze in all of modes 0 to 17 as well as the ladder clear, so this
             // arrangement also meets the conditions of other rules.
             for (int m = 0; m <= 17; ++m) s->setInt(m, savekey::kFreezeCount, 1);
             s->setInt(savekey::kStepUpRecord, ladderClearKey(), 1);
             // Without the open modes' items, D to K would fire too; mark them taken.
             for (int i = 5; i < 13; ++i) s->setItemState(savekey::kItems[i], ItemState::Announced);
             // The freeze in mode 17 is all that rule B asks for, so its item has to be marked as
             // well or it would join the queue.
             s->setItemState(savekey::kItemLeverEndless, ItemState::Announced);
         },
         savekey::kItemTurboEndless,
         {}},
        {"F",
         [](SaveStore* s) {
             // Rule F needs all four of these modes; the next test takes them away in turn.
             for (int m : {13, 14, 15, 16}) s->setInt(m, savekey::kFreezeCount, 1);
         },
         savekey::kItemModes1024To4096,
         {10, 11, 12}},
        {"G",
         [](SaveStore* s) { s->setInt(savekey::kFreeRecord, freeCounterKey(13), 1); },
         savekey::kItemMode8192,
         {13}},
        {"H",
         [](SaveStore* s) { s->setInt(savekey::kFreeRecord, freeCounterKey(14), 1); },
         savekey::kItemMode16384,
         {14}},
        {"I",
         [](SaveStore* s) { s->setInt(savekey::kFreeRecord, freeCounterKey(15), 1); },
         savekey::kItemMode32768,
         {15}},
        {"J",
         [](SaveStore* s) { s->setInt(savekey::kFreeRecord, freeCounterKey(16), 1); },
         savekey::kItemMode65536,
         {16}},
        {"K",
         [](SaveStore* s) { s->setInt(savekey::kFreeRecord, freeCounterKey(17), 1); },
         savekey::kItemMode98304,
         {17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SaveStore::resetForTests();
        // The file is removed between dropping the old store and creating the new one, so that
        // getInstance() finds nothing a previous row may have saved.
        std::filesystem::remove(SaveStore::filePath());
        s = SaveStore::getInstance();
        c.arrange(s);
        EXPECT_TRUE(evaluate());
        // Comparing the whole list also catches a second rule that fires when it should not.
        EXPECT_EQ(s->releaseList, Items{c.item});
        EXPECT_EQ(item(c.item), 2);
        // Rules A to C open no mode, so their empty list makes this loop check nothing.
        for (int m : c.opened) EXPECT_EQ(s->getInt(m, savekey::kUnlocked), 1) << m;
    }
}

// The other side of every rule: with any one of its conditions short, including the item
// already held, the rule grants nothing and opens nothing.
TEST_F(UnlockRulesTest, ARuleWithOneConditionShortGrantsNothing) {
    using Step = std::function<void(SaveStore*)>;
    // The returned step holds its own copy of the modes, since it runs long after this call has
    // ended. The other factories below capture by value for the same reason.
    auto freeze = [](std::vector<int> modes) {
        return [modes](SaveStore* s) {
            for (int m : modes) s->setInt(m, savekey::kFreezeCount, 1);
        };
    };
    auto noFreeze = [](int mode) {
        // Writes 0 over the 1 that the arrangement has set, so it takes effect only when run after
        // it.
        return [mode](SaveStore* s) { s->setInt(mode, savekey::kFreezeCount, 0); };
    };
    auto lock = [](int mode) {
        return [mode](SaveStore* s) { s->setInt(mode, savekey::kUnlocked, 0); };
    };
    auto clearStepUp = [](SaveStore* s) { s->setInt(savekey::kStepUpRecord, ladderClearKey(), 1); };
    // A clear of the 1/4 step is not a clear of the whole ladder.
    auto noClear = [](SaveStore* s) {
        s->setInt(savekey::kStepUpRecord, ladderClearKey(), 0);
        s->setInt(savekey::kStepUpRecord, stepClearKey(7), 1);
    };
    auto freeClass = [](int oddsId) {
        return
            [oddsId](SaveStore* s) { s->setInt(savekey::kFreeRecord, freeCounterKey(oddsId), 1); };
    };
    // A freeze of a different class than the rule asks for.
    auto otherClass = [](int oddsId, int other) {
        // Moves the freeze to another class instead of just removing it, which shows that the rule
        // reads its own counter and not any counter in the record.
        return [oddsId, other](SaveStore* s) {
            s->setInt(savekey::kFreeRecord, freeCounterKey(oddsId), 0);
            s->setInt(savekey::kFreeRecord, freeCounterKey(other), 1);
        };
    };
    struct Rule {
        const char* rule;
        Step arrange;
        const char* item;
        std::vector<int> opened;
        // What to say in a failure, paired with the step that spoils one condition after arrange
        // has met them all.
        std::vector<std::pair<const char*, Step>> shortOf;
    };
    // Declared before the table because rule C's step captures it by reference.
    std::vector<int> modes0To17;
    for (int m = 0; m <= 17; ++m) modes0To17.push_back(m);
    // D and E can have rows of their own here, though they fire together, because the checks look
    // at one item at a time.
    const std::vector<Rule> rules = {
        {"A",
         unlockAll,
         savekey::kItemLever100,
         {},
         {{"mode 1 locked", lock(1)}, {"mode 18 locked", lock(18)}, {"mode 9 locked", lock(9)}}},
        {"B",
         freeze({17}),
         savekey::kItemLeverEndless,
         {},
         {{"a freeze in 1/65536 only",
           [](SaveStore* s) {
               // Mode 16 is the nearest neighbour of the mode that rule B reads, so an index off
               // by one would show here.
               s->setInt(catalog::recordIndex(17), savekey::kFreezeCount, 0);
               s->setInt(catalog::recordIndex(16), savekey::kFreezeCount, 1);
           }}}},
        {"C",
         [&](SaveStore* s) {
             freeze(modes0To17)(s);
             clearStepUp(s);
             for (int i = 5; i < 13; ++i) s->setItemState(savekey::kItems[i], ItemState::Announced);
             s->setItemState(savekey::kItemLeverEndless, ItemState::Announced);
         },
         savekey::kItemTurboEndless,
         {},
         {{"no Free-mode freeze", noFreeze(0)},
          {"no 1/2 freeze", noFreeze(1)},
          {"no 1/98304 freeze", noFreeze(17)},
          {"ladder not completed", noClear}}},
        {"D", clearStepUp, savekey::kItemStepUp, {18}, {{"ladder not completed", noClear}}},
        {"E",
         clearStepUp,
         savekey::kItemModes2To512,
         {1, 5, 9},
         {{"ladder not completed", noClear}}},
        {"F",
         freeze({13, 14, 15, 16}),
         savekey::kItemModes1024To4096,
         {10, 11, 12},
         {{"no 1/8192 freeze", noFreeze(13)},
          {"no 1/16384 freeze", noFreeze(14)},
          {"no 1/32768 freeze", noFreeze(15)},
          {"1/98304 instead of 1/65536",
           [](SaveStore* s) {
               // Leaves four freezes in place, in modes 13, 14, 15 and 17, so a rule that merely
               // counted them would pass wrongly.
               s->setInt(catalog::recordIndex(16), savekey::kFreezeCount, 0);
               s->setInt(catalog::recordIndex(17), savekey::kFreezeCount, 1);
           }}}},
        {"G", freeClass(13), savekey::kItemMode8192, {13}, {{"another class", otherClass(13, 14)}}},
        {"H",
         freeClass(14),
         savekey::kItemMode16384,
         {14},
         {{"another class", otherClass(14, 15)}}},
        {"I",
         freeClass(15),
         savekey::kItemMode32768,
         {15},
         {{"another class", otherClass(15, 16)}}},
        {"J",
         freeClass(16),
         savekey::kItemMode65536,
         {16},
         {{"another class", otherClass(16, 17)}}},
        {"K",
         freeClass(17),
         savekey::kItemMode98304,
         {17},
         {{"another class", otherClass(17, 13)}}},
    };
    for (const Rule& r : rules) {
        // A copy, as the table is const and each rule gets one more row for the item already held.
        std::vector<std::pair<const char*, Step>> rows = r.shortOf;
        rows.emplace_back("item already held",
                          [&r](SaveStore* s) { s->setItemState(r.item, ItemState::Announced); });
        for (const auto& [why, shorten] : rows) {
            SCOPED_TRACE(std::string(r.rule) + ": " + why);
            SaveStore::resetForTests();
            std::filesystem::remove(SaveStore::filePath());
            s = SaveStore::getInstance();
            r.arrange(s);
            shorten(s);
            // Read after the spoiling step, because the row for an item already held starts from
            // Announced and not from 0. In both cases evaluate() must leave the value as it was.
            const int before = item(r.item);
            std::vector<int> locks;
            for (int m : r.opened) locks.push_back(s->getInt(m, savekey::kUnlocked));
            // The result is ignored because another rule may rightly fire: the short row of G
            // counts a freeze of class 14, which grants the item of H.
            evaluate();
            EXPECT_EQ(item(r.item), before);
            EXPECT_EQ(std::count(s->releaseList.begin(), s->releaseList.end(), r.item), 0);
            for (std::size_t i = 0; i < r.opened.size(); ++i)
                EXPECT_EQ(s->getInt(r.opened[i], savekey::kUnlocked), locks[i]) << r.opened[i];
        }
    }
}

// One clear of the ladder meets two rules: D opens the Step Up mode and E opens modes 1 to 9.
TEST_F(UnlockRulesTest, ClearingStepUpQueuesItsItemsInTheFixedOrder) {
    s->setInt(savekey::kStepUpRecord, ladderClearKey(), 1);
    EXPECT_TRUE(evaluate());
    // D and E fire together; the queue follows the item order, not the rule order.
    EXPECT_EQ(s->releaseList, (Items{savekey::kItemStepUp, savekey::kItemModes2To512}));
    EXPECT_EQ(s->getInt(savekey::kStepUpRecord, savekey::kUnlocked), 1);
    for (int m = 1; m <= 9; ++m) EXPECT_EQ(s->getInt(m, savekey::kUnlocked), 1) << m;
    // Mode 10 belongs to rule F, so it marks where the range opened by E has to stop.
    EXPECT_EQ(s->getInt(catalog::recordIndex(10), savekey::kUnlocked), 0);
}

// The items are earned as Lever10, then mode 8192, then Lever5, yet come out with Lever5 first. It
// also shows that evaluate() queues items already in the Earned state, not just those it grants
// itself.
TEST_F(UnlockRulesTest, ItemsGrantedElsewhereAreQueuedInOrderWithTheRest) {
    s->setItemState(savekey::kItemLever10, ItemState::Earned);  // the review's yes
    s->setInt(savekey::kFreeRecord, freeCounterKey(13), 1);
    s->setItemState(savekey::kItemLever5, ItemState::Earned);  // a share
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(s->releaseList,
              (Items{savekey::kItemLever5, savekey::kItemLever10, savekey::kItemMode8192}));
}

TEST_F(UnlockRulesTest, OpeningTheLastModeGrantsTheLever100OnlyOnTheNextCall) {
    unlockAll(s);
    s->setInt(catalog::recordIndex(17), savekey::kUnlocked, 0);
    s->setInt(savekey::kFreeRecord, freeCounterKey(17), 1);  // K opens mode 17 after A has looked
    // True because of the item of K; the lever has not been granted yet.
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(s->getInt(catalog::recordIndex(17), savekey::kUnlocked), 1);
    EXPECT_EQ(item(savekey::kItemLever100), 0);
    // Emptied so that the second list shows just what the second call adds. The item of K does not
    // return, as its state has moved past Earned.
    s->releaseList.clear();
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(s->releaseList, Items{savekey::kItemLever100});
}

TEST_F(UnlockRulesTest, AnUnlockValueOtherThanOneCountsAsLocked) {
    unlockAll(s);
    // A value that is not zero is still not enough: rule A compares with 1, so a single 2 among
    // eighteen modes holds the lever back.
    s->setInt(catalog::recordIndex(5), savekey::kUnlocked, 2);
    EXPECT_FALSE(evaluate());
    EXPECT_EQ(item(savekey::kItemLever100), 0);
}

TEST_F(UnlockRulesTest, AskingWhatIsPendingChangesNothingAndASecondRunQueuesNothingNew) {
    s->setItemState(savekey::kItemLever5, ItemState::Earned);
    s->setInt(savekey::kFreeRecord, freeCounterKey(13), 1);
    // Snapshots by value, so a later change in the store cannot change them too.
    const mk::ValueMap items = s->record(savekey::kItemsRecord);
    const mk::ValueMap mode13 = s->record(catalog::recordIndex(13));
    // False although one item is earned and rule G is met: nothing is pending until evaluate() has
    // queued it.
    EXPECT_FALSE(unlock::hasPending(*s));
    EXPECT_TRUE(s->releaseList.empty());
    EXPECT_EQ(s->record(savekey::kItemsRecord), items);
    EXPECT_EQ(s->record(catalog::recordIndex(13)), mode13);

    EXPECT_TRUE(evaluate());
    const Items first = s->releaseList;
    // The earned Lever5 and the item that rule G grants.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(evaluate());  // true only because entries are still pending
    EXPECT_EQ(s->releaseList, first);
    EXPECT_TRUE(unlock::hasPending(*s));
}

}  // namespace
