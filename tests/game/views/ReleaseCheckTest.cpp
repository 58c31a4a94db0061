/*
 * Runs ReleaseView::Check against a save store in a temporary directory. The tests write play
 * results into the store, call Check, then read back the granted items, the opened modes and the
 * queue in releaseList. An item in record 20 goes from 0 to 2 once Check has queued it; a 1 marks
 * one granted elsewhere that still has to be queued. Check(0) applies the rules, Check(1) changes
 * nothing, and both return whether the queue holds entries. The store is a process-wide singleton,
 * so it has to be reset between tests and between cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/FileUtils.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"
#include "game/views/ReleaseView.h"

namespace {

using Items = std::vector<std::string>;

class CheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("mk-check-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The path is set before getInstance(), so the new store works in the empty directory.
        mk::FileUtils::getInstance().setWritablePath(dir.string());
        Singleton::resetForTests();
        s = Singleton::getInstance();
    }
    void TearDown() override {
        Singleton::resetForTests();
        std::filesystem::remove_all(dir);
    }
    int item(const char* key) const { return s->getInt(20, key); }

    std::filesystem::path dir;
    Singleton* s = nullptr;
};

// Opens modes 1 to 18, which is the whole condition of rule A; mode 0 is left alone.
void unlockAll(Singleton* s) {
    for (int m = 1; m <= 18; ++m) s->setInt(m, "解放", 1);
}

TEST_F(CheckTest, EachRuleGrantsItsItemAndOpensItsModes) {
    // The rule is only a label for failure messages. arrange fills a fresh store so that this one
    // rule fires, and opened lists the modes it must unlock.
    struct Case {
        const char* rule;
        std::function<void(Singleton*)> arrange;
        const char* item;
        std::vector<int> opened;
    };
    const std::vector<Case> cases = {
        {"A", unlockAll, "「オートレバー100」", {}},
        {"B", [](Singleton* s) { s->setInt(17, "フリーズ回数", 1); }, "「オートレバー∞」", {}},
        {"C",
         [](Singleton* s) {
             for (int m = 0; m <= 17; ++m) s->setInt(m, "フリーズ回数", 1);
             s->setInt(18, "1/2クリア回数", 1);
             // Without the open modes' items, D to K would fire too; mark them taken.
             for (int i = 5; i < 13; ++i) s->setInt(20, savekey::kItems[i], 2);
             // The count in mode 17 set above would also fire rule B, so its item is marked taken
             // as well.
             s->setInt(20, "「オートレバー∞」", 2);
         },
         "「オートターボ∞」",
         {}},
        {"F",
         [](Singleton* s) {
             for (int m : {13, 14, 15, 16}) s->setInt(m, "フリーズ回数", 1);
         },
         "「1/1024~4096モード」",
         {10, 11, 12}},
        {"G", [](Singleton* s) { s->setInt(0, "1/8192", 1); }, "「1/8192モード」", {13}},
        {"H", [](Singleton* s) { s->setInt(0, "1/16384", 1); }, "「1/16384モード」", {14}},
        {"I", [](Singleton* s) { s->setInt(0, "1/32768", 1); }, "「1/32768モード」", {15}},
        {"J", [](Singleton* s) { s->setInt(0, "1/65536", 1); }, "「1/65536モード」", {16}},
        {"K", [](Singleton* s) { s->setInt(0, "1/98304", 1); }, "「1/98304モード」", {17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Dropping the instance and deleting its file lets each case start without the previous
        // one's values. The pointer must be fetched again, as the old one is stale.
        Singleton::resetForTests();
        std::filesystem::remove(Singleton::filePath());
        s = Singleton::getInstance();
        c.arrange(s);
        EXPECT_TRUE(ReleaseView::Check(0));
        // Comparing the whole queue also proves that no other rule fired.
        EXPECT_EQ(s->releaseList, Items{c.item});
        EXPECT_EQ(item(c.item), 2);
        for (int m : c.opened) EXPECT_EQ(s->getInt(m, "解放"), 1) << m;
    }
}

TEST_F(CheckTest, ClearingStepUpQueuesItsItemsInTheFixedOrder) {
    s->setInt(18, "1/2クリア回数", 1);
    EXPECT_TRUE(ReleaseView::Check(0));
    // D and E fire together; the queue follows the item order, not the rule order.
    EXPECT_EQ(s->releaseList, (Items{"「STEP-UPモード」", "「1/2~512モード」"}));
    EXPECT_EQ(s->getInt(18, "解放"), 1);
    for (int m = 1; m <= 9; ++m) EXPECT_EQ(s->getInt(m, "解放"), 1) << m;
    // Mode 10 is just past the range 1 to 9 and belongs to rule F, so it stays locked.
    EXPECT_EQ(s->getInt(10, "解放"), 0);
}

TEST_F(CheckTest, ItemsGrantedElsewhereAreQueuedInOrderWithTheRest) {
    s->setInt(20, "「オートレバー10」", 1);  // the review's yes
    s->setInt(0, "1/8192", 1);
    s->setInt(20, "「オートレバー5」", 1);  // a share
    EXPECT_TRUE(ReleaseView::Check(0));
    // Written as lever 10, 1/8192, lever 5, yet queued in item order. The levers need no rule,
    // since their value is already 1.
    EXPECT_EQ(s->releaseList,
              (Items{"「オートレバー5」", "「オートレバー10」", "「1/8192モード」"}));
}

TEST_F(CheckTest, OpeningTheLastModeGrantsTheLever100OnlyOnTheNextCall) {
    unlockAll(s);
    s->setInt(17, "解放", 0);
    s->setInt(0, "1/98304", 1);  // K opens mode 17 after A has looked
    EXPECT_TRUE(ReleaseView::Check(0));
    EXPECT_EQ(s->getInt(17, "解放"), 1);
    EXPECT_EQ(item("「オートレバー100」"), 0);
    // Emptied by hand so that the second call shows only what it adds; the item of rule K is at 2
    // by now and is not queued again.
    s->releaseList.clear();
    EXPECT_TRUE(ReleaseView::Check(0));
    EXPECT_EQ(s->releaseList, Items{"「オートレバー100」"});
}

TEST_F(CheckTest, AnUnlockValueOtherThanOneCountsAsLocked) {
    unlockAll(s);
    // One mode at 2 is enough to hold rule A back, because it wants exactly 1 in each.
    s->setInt(5, "解放", 2);
    EXPECT_FALSE(ReleaseView::Check(0));
    EXPECT_EQ(item("「オートレバー100」"), 0);
}

TEST_F(CheckTest, OnlyReportingChangesNothingAndASecondCallQueuesNothingNew) {
    s->setInt(20, "「オートレバー5」", 1);
    s->setInt(0, "1/8192", 1);
    // Copies taken before the call. Record 13 is the mode that rule G would open.
    const mk::ValueMap items = s->record(20);
    const mk::ValueMap mode13 = s->record(13);
    // False although one item waits at 1 and rule G is met: neither has been queued yet.
    EXPECT_FALSE(ReleaseView::Check(1));
    EXPECT_TRUE(s->releaseList.empty());
    EXPECT_EQ(s->record(20), items);
    EXPECT_EQ(s->record(13), mode13);

    EXPECT_TRUE(ReleaseView::Check(0));
    const Items first = s->releaseList;
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(ReleaseView::Check(0));  // true only because entries are still pending
    EXPECT_EQ(s->releaseList, first);
    EXPECT_TRUE(ReleaseView::Check(1));
}

}  // namespace
