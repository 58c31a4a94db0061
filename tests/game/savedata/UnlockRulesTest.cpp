// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/savedata/UnlockRules.h"

namespace {

using Items = std::vector<std::string>;

class UnlockRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mk-unlock-rules-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        mk::FileUtils::getInstance().setWritablePath(dir.string());
        SaveStore::resetForTests();
        s = SaveStore::getInstance();
    }
    void TearDown() override {
        SaveStore::resetForTests();
        std::filesystem::remove_all(dir);
    }
    int item(const char* key) const { return s->getInt(20, key); }
    // Runs the rules; true while items wait for their announcement.
    bool evaluate() {
        unlock::evaluate(*s);
        return unlock::hasPending(*s);
    }

    std::filesystem::path dir;
    SaveStore* s = nullptr;
};

void unlockAll(SaveStore* s) {
    for (int m = 1; m <= 18; ++m) s->setInt(m, "解放", 1);
}

TEST_F(UnlockRulesTest, EachRuleGrantsItsItemAndOpensItsModes) {
    struct Case {
        const char* rule;
        std::function<void(SaveStore*)> arrange;
        const char* item;
        std::vector<int> opened;
    };
    const std::vector<Case> cases = {
        {"A", unlockAll, "「オートレバー100」", {}},
        {"B", [](SaveStore* s) { s->setInt(17, "フリーズ回数", 1); }, "「オートレバー∞」", {}},
        {"C",
         [](SaveStore* s) {
             for (int m = 0; m <= 17; ++m) s->setInt(m, "フリーズ回数", 1);
             s->setInt(18, "1/2クリア回数", 1);
             // Without the open modes' items, D to K would fire too; mark them taken.
             for (int i = 5; i < 13; ++i) s->setInt(20, savekey::kItems[i], 2);
             s->setInt(20, "「オートレバー∞」", 2);
         },
         "「オートターボ∞」",
         {}},
        {"F",
         [](SaveStore* s) {
             for (int m : {13, 14, 15, 16}) s->setInt(m, "フリーズ回数", 1);
         },
         "「1/1024~4096モード」",
         {10, 11, 12}},
        {"G", [](SaveStore* s) { s->setInt(0, "1/8192", 1); }, "「1/8192モード」", {13}},
        {"H", [](SaveStore* s) { s->setInt(0, "1/16384", 1); }, "「1/16384モード」", {14}},
        {"I", [](SaveStore* s) { s->setInt(0, "1/32768", 1); }, "「1/32768モード」", {15}},
        {"J", [](SaveStore* s) { s->setInt(0, "1/65536", 1); }, "「1/65536モード」", {16}},
        {"K", [](SaveStore* s) { s->setInt(0, "1/98304", 1); }, "「1/98304モード」", {17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SaveStore::resetForTests();
        std::filesystem::remove(SaveStore::filePath());
        s = SaveStore::getInstance();
        c.arrange(s);
        EXPECT_TRUE(evaluate());
        EXPECT_EQ(s->releaseList, Items{c.item});
        EXPECT_EQ(item(c.item), 2);
        for (int m : c.opened) EXPECT_EQ(s->getInt(m, "解放"), 1) << m;
    }
}

// The other side of every rule: with any one of its conditions short, including the item
// already held, the rule grants nothing and opens nothing.
TEST_F(UnlockRulesTest, ARuleWithOneConditionShortGrantsNothing) {
    using Step = std::function<void(SaveStore*)>;
    auto freeze = [](std::vector<int> modes) {
        return [modes](SaveStore* s) {
            for (int m : modes) s->setInt(m, "フリーズ回数", 1);
        };
    };
    auto noFreeze = [](int mode) {
        return [mode](SaveStore* s) { s->setInt(mode, "フリーズ回数", 0); };
    };
    auto lock = [](int mode) { return [mode](SaveStore* s) { s->setInt(mode, "解放", 0); }; };
    auto clearStepUp = [](SaveStore* s) { s->setInt(18, "1/2クリア回数", 1); };
    // A clear of the 1/4 step is not a clear of the whole ladder.
    auto noClear = [](SaveStore* s) {
        s->setInt(18, "1/2クリア回数", 0);
        s->setInt(18, "1/4クリア回数", 1);
    };
    auto freeClass = [](const char* counter) {
        return [counter](SaveStore* s) { s->setInt(0, counter, 1); };
    };
    // A freeze of a different class than the rule asks for.
    auto otherClass = [](const char* counter, const char* other) {
        return [counter, other](SaveStore* s) {
            s->setInt(0, counter, 0);
            s->setInt(0, other, 1);
        };
    };
    struct Rule {
        const char* rule;
        Step arrange;
        const char* item;
        std::vector<int> opened;
        std::vector<std::pair<const char*, Step>> shortOf;
    };
    std::vector<int> modes0To17;
    for (int m = 0; m <= 17; ++m) modes0To17.push_back(m);
    const std::vector<Rule> rules = {
        {"A",
         unlockAll,
         "「オートレバー100」",
         {},
         {{"mode 1 locked", lock(1)}, {"mode 18 locked", lock(18)}, {"mode 9 locked", lock(9)}}},
        {"B",
         freeze({17}),
         "「オートレバー∞」",
         {},
         {{"a freeze in 1/65536 only",
           [](SaveStore* s) {
               s->setInt(17, "フリーズ回数", 0);
               s->setInt(16, "フリーズ回数", 1);
           }}}},
        {"C",
         [&](SaveStore* s) {
             freeze(modes0To17)(s);
             clearStepUp(s);
             for (int i = 5; i < 13; ++i) s->setInt(20, savekey::kItems[i], 2);
             s->setInt(20, "「オートレバー∞」", 2);
         },
         "「オートターボ∞」",
         {},
         {{"no Free-mode freeze", noFreeze(0)},
          {"no 1/2 freeze", noFreeze(1)},
          {"no 1/98304 freeze", noFreeze(17)},
          {"ladder not completed", noClear}}},
        {"D", clearStepUp, "「STEP-UPモード」", {18}, {{"ladder not completed", noClear}}},
        {"E", clearStepUp, "「1/2~512モード」", {1, 5, 9}, {{"ladder not completed", noClear}}},
        {"F",
         freeze({13, 14, 15, 16}),
         "「1/1024~4096モード」",
         {10, 11, 12},
         {{"no 1/8192 freeze", noFreeze(13)},
          {"no 1/16384 freeze", noFreeze(14)},
          {"no 1/32768 freeze", noFreeze(15)},
          {"1/98304 instead of 1/65536",
           [](SaveStore* s) {
               s->setInt(16, "フリーズ回数", 0);
               s->setInt(17, "フリーズ回数", 1);
           }}}},
        {"G",
         freeClass("1/8192"),
         "「1/8192モード」",
         {13},
         {{"another class", otherClass("1/8192", "1/16384")}}},
        {"H",
         freeClass("1/16384"),
         "「1/16384モード」",
         {14},
         {{"another class", otherClass("1/16384", "1/32768")}}},
        {"I",
         freeClass("1/32768"),
         "「1/32768モード」",
         {15},
         {{"another class", otherClass("1/32768", "1/65536")}}},
        {"J",
         freeClass("1/65536"),
         "「1/65536モード」",
         {16},
         {{"another class", otherClass("1/65536", "1/98304")}}},
        {"K",
         freeClass("1/98304"),
         "「1/98304モード」",
         {17},
         {{"another class", otherClass("1/98304", "1/8192")}}},
    };
    for (const Rule& r : rules) {
        std::vector<std::pair<const char*, Step>> rows = r.shortOf;
        rows.emplace_back("item already held", [&r](SaveStore* s) { s->setInt(20, r.item, 2); });
        for (const auto& [why, shorten] : rows) {
            SCOPED_TRACE(std::string(r.rule) + ": " + why);
            SaveStore::resetForTests();
            std::filesystem::remove(SaveStore::filePath());
            s = SaveStore::getInstance();
            r.arrange(s);
            shorten(s);
            const int before = item(r.item);
            std::vector<int> locks;
            for (int m : r.opened) locks.push_back(s->getInt(m, "解放"));
            evaluate();
            EXPECT_EQ(item(r.item), before);
            EXPECT_EQ(std::count(s->releaseList.begin(), s->releaseList.end(), r.item), 0);
            for (std::size_t i = 0; i < r.opened.size(); ++i)
                EXPECT_EQ(s->getInt(r.opened[i], "解放"), locks[i]) << r.opened[i];
        }
    }
}

TEST_F(UnlockRulesTest, ClearingStepUpQueuesItsItemsInTheFixedOrder) {
    s->setInt(18, "1/2クリア回数", 1);
    EXPECT_TRUE(evaluate());
    // D and E fire together; the queue follows the item order, not the rule order.
    EXPECT_EQ(s->releaseList, (Items{"「STEP-UPモード」", "「1/2~512モード」"}));
    EXPECT_EQ(s->getInt(18, "解放"), 1);
    for (int m = 1; m <= 9; ++m) EXPECT_EQ(s->getInt(m, "解放"), 1) << m;
    EXPECT_EQ(s->getInt(10, "解放"), 0);
}

TEST_F(UnlockRulesTest, ItemsGrantedElsewhereAreQueuedInOrderWithTheRest) {
    s->setInt(20, "「オートレバー10」", 1);  // the review's yes
    s->setInt(0, "1/8192", 1);
    s->setInt(20, "「オートレバー5」", 1);  // a share
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(s->releaseList,
              (Items{"「オートレバー5」", "「オートレバー10」", "「1/8192モード」"}));
}

TEST_F(UnlockRulesTest, OpeningTheLastModeGrantsTheLever100OnlyOnTheNextCall) {
    unlockAll(s);
    s->setInt(17, "解放", 0);
    s->setInt(0, "1/98304", 1);  // K opens mode 17 after A has looked
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(s->getInt(17, "解放"), 1);
    EXPECT_EQ(item("「オートレバー100」"), 0);
    s->releaseList.clear();
    EXPECT_TRUE(evaluate());
    EXPECT_EQ(s->releaseList, Items{"「オートレバー100」"});
}

TEST_F(UnlockRulesTest, AnUnlockValueOtherThanOneCountsAsLocked) {
    unlockAll(s);
    s->setInt(5, "解放", 2);
    EXPECT_FALSE(evaluate());
    EXPECT_EQ(item("「オートレバー100」"), 0);
}

TEST_F(UnlockRulesTest, AskingWhatIsPendingChangesNothingAndASecondRunQueuesNothingNew) {
    s->setInt(20, "「オートレバー5」", 1);
    s->setInt(0, "1/8192", 1);
    const mk::ValueMap items = s->record(20);
    const mk::ValueMap mode13 = s->record(13);
    EXPECT_FALSE(unlock::hasPending(*s));
    EXPECT_TRUE(s->releaseList.empty());
    EXPECT_EQ(s->record(20), items);
    EXPECT_EQ(s->record(13), mode13);

    EXPECT_TRUE(evaluate());
    const Items first = s->releaseList;
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(evaluate());  // true only because entries are still pending
    EXPECT_EQ(s->releaseList, first);
    EXPECT_TRUE(unlock::hasPending(*s));
}

}  // namespace
