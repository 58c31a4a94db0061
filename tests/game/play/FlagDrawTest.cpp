// SPDX-License-Identifier: MIT
#include "game/play/FlagDraw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "engine/io/FileUtils.h"
#include "game/odds/OddsLaw.h"
#include "game/play/OddsLab.h"
#include "game/play/PlayRules.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace fs = std::filesystem;
namespace k = savekey;

namespace {

// Counts the entries of each value in the flag table. Zero means a plain game and is left out, so
// the result lists only the hits.
std::map<int, int> hitCounts(const FlagDraw& d) {
    std::map<int, int> out;
    for (int v : d.flagTable)
        if (v)
            ++out[v];
    return out;
}

// Gives the first position of a value, or -1 if the table does not hold it. The table is shuffled,
// so tests must look up positions again after each build.
int indexOf(const FlagDraw& d, int value) {
    auto it = std::find(d.flagTable.begin(), d.flagTable.end(), value);
    return it == d.flagTable.end() ? -1 : static_cast<int>(it - d.flagTable.begin());
}

}  // namespace

// A draw picks one of 65536 entries, so odds of 1/2^m need 65536 >> m hits: mode 9 has 128 entries
// of value 512. Mode 17's 1/98304 does not divide the table. It holds 2 entries, a chance of
// 1/32768, and a second draw of one in three does the rest. In mode 18 each step halves the odds'
// denominator, from 512 at step 0 to 2 at step 8.
TEST(FlagTable, EntriesPerModeAndStep) {
    mk::useSeededSeams(7, 0);
    const struct {
        int mode, step;
        std::map<int, int> hits;
    } cases[] = {
        {1, 0, {{2, 32768}}},
        {9, 0, {{512, 128}}},
        {16, 0, {{65536, 1}}},
        {17, 0, {{98304, 2}}},
        {0, 0, {{8192, 8}, {16384, 4}, {32768, 2}, {65536, 1}}},
        {18, 0, {{512, 128}}},
        {18, 3, {{64, 1024}}},
        {18, 8, {{2, 32768}}},
    };
    // The same object serves all cases, so each build has to replace the former table completely.
    // Entries left over from the previous mode would show up in the counts.
    FlagDraw d;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " step " << c.step);
        d.buildTable(c.mode, c.step);
        ASSERT_EQ(d.flagTable.size(), 65536u);
        EXPECT_EQ(hitCounts(d), c.hits);
    }
    for (int m = 1; m <= 16; ++m) {
        d.buildTable(m, 0);
        EXPECT_EQ(hitCounts(d), (std::map<int, int>{{1 << m, 65536 >> m}})) << m;
    }
    // The limit of a step equals its odds: 512 games at 1/512 and 2 games at 1/2.
    EXPECT_EQ(d.stepLimits[0], 512.0f);
    EXPECT_EQ(d.stepLimits[8], 2.0f);
    // The small tables keep their entries; only the order changes.
    auto sorted = [](auto a) {
        // The lambda takes its argument by value, so the sorting leaves the table under test
        // alone.
        std::sort(a.begin(), a.end());
        return a;
    };
    EXPECT_EQ(sorted(d.thirdTable), (std::array<int32_t, 3>{0, 0, 1}));
    EXPECT_EQ(sorted(d.seTable4), (std::array<int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(sorted(d.seTable5), (std::array<int32_t, 5>{0, 1, 2, 3, 4}));
}

TEST(FlagTable, EveryShuffleIsSeededAfresh) {
    mk::useSeededSeams(11, 0);
    int seedsRead = 0;
    // Keeps the seeded source before the seam is replaced. The counting wrapper passes each
    // request on to it, so the seeds stay repeatable.
    auto device = mk::seams().seedDevice;
    mk::seams().seedDevice = [&] {
        ++seedsRead;
        return device();
    };
    FlagDraw a, b;
    a.buildTable(1, 0);
    EXPECT_EQ(seedsRead, 4) << "flag table, third, seTable4, seTable5";
    b.buildTable(1, 0);
    EXPECT_NE(a.flagTable, b.flagTable);
    // Shuffled, not left in fill order: the 32768 hits are spread over the whole table.
    EXPECT_GT(std::count(a.flagTable.begin(), a.flagTable.begin() + 32768, 2), 15000);
    // Half of the 32768 hits, 16384, are expected in the first half of the table, and the bounds
    // allow 1384 either way. An unshuffled table would have all of them or none there.
    EXPECT_LT(std::count(a.flagTable.begin(), a.flagTable.begin() + 32768, 2), 17768);
    // The wrapper refers to local variables of this test, so it must be gone before they are.
    mk::useSystemSeams();
}

// The shuffles' own twister must make the standard engine's numbers, across several blocks, so
// a seed still gives the table it gave before.
TEST(FlagTable, ShuffleEngineMakesTheStandardTwistersNumbers) {
    // Zero and all bits set are the extreme seeds; 5489 is the standard engine's default.
    for (std::uint32_t seed : {0u, 5489u, 20240601u, 0xffffffffu}) {
        std::mt19937 standard(seed);
        MersenneTwister ours(seed);
        // The twister makes its numbers in blocks of 624, so 3000 numbers pass through several
        // refills of its state.
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(ours(), standard()) << "seed " << seed << ", number " << i;
    }
}

// The game path: the rule on the save records with a scripted random source.
struct Draw : ::testing::Test {
    fs::path dir;
    // Random numbers still to be handed out, first one first. A test fills it in the order in
    // which the rule draws: table index, third table where needed, then the delay.
    std::deque<std::uint32_t> script;
    int drawn = 0;
    SaveStore* store = nullptr;
    FlagDraw draw;

    void SetUp() override {
        char tmpl[] = "/tmp/mk-draw-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // The writable path must point to the temporary directory before the store is created
        // again, so that the tests work on a save of their own.
        mk::FileUtils::getInstance().setWritablePath(dir.string());
        SaveStore::resetForTests();
        store = SaveStore::getInstance();
        mk::useSeededSeams(3, 0);
        // Replaced after the seeded seams are in place: shuffles keep their seeded source, and
        // only the draws of a game come from the script.
        mk::seams().random32 = [this] {
            ++drawn;
            if (script.empty()) {
                // Reports the failure but still returns a number, because the caller expects one
                // and the game has to finish.
                ADD_FAILURE() << "more random numbers drawn than scripted";
                return 0u;
            }
            std::uint32_t v = script.front();
            script.pop_front();
            return v;
        };
    }
    void TearDown() override {
        // The scripted source captures this fixture, so the system's sources go back in first.
        mk::useSystemSeams();
        SaveStore::resetForTests();
        mk::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    // Puts a mode and a STEP-UP step into the records and builds the tables for them. This
    // reshuffles, so a script that uses indexOf(), zeroIndex() or passPos() must be written after
    // it.
    void start(int mode, int step = 0) {
        store->setInt(k::kSettingsRecord, k::kGameMode, mode);
        store->setInt(k::kStepUpRecord, k::kCurrentMode, step);
        draw.recordIndex = mode;
        draw.buildTable(mode, *store);
    }
    int zeroIndex() const { return indexOf(draw, 0); }
    // Position of the single 1 among the three entries of the third table. It moves with each
    // build.
    int passPos() const {
        return static_cast<int>(std::find(draw.thirdTable.begin(), draw.thirdTable.end(), 1) -
                                draw.thirdTable.begin());
    }
    // Random numbers that pick the pass or a fail of the third table, through the mod 3.
    std::uint32_t thirdPass() const { return 3000u + static_cast<std::uint32_t>(passPos()); }
    // 231 is a multiple of 3, so only the added part survives the mod. With the pass at position
    // 2, (2 + 1) % 3 = 0 gives 231, which picks entry 0, a fail.
    std::uint32_t thirdFail() const {
        return 231u + static_cast<std::uint32_t>((passPos() + 1) % 3);
    }
    // The high bits must be ignored by the index draw.
    static std::uint32_t at(int index) { return 0xABCD0000u | static_cast<std::uint32_t>(index); }
    static constexpr std::uint32_t kDelay = 0x100u, kNoDelay = 0x101u;
};

// The id is normally the exponent of the odds: 8192 = 2^13 is stored as 13. An entry of 32768 in
// free mode draws again: a pass makes it 17, a fail leaves it a hit with id 15. In mode 17 a
// failed second draw makes the game plain.
TEST_F(Draw, HitsStoreTheirOddsId) {
    const struct {
        const char* what;
        int mode, entry;
        bool third, pass;
        int oddsId;  // 0: plain after all
    } cases[] = {
        {"fixed 1/32", 5, 32, false, false, 5},
        {"fixed 1/65536", 16, 65536, false, false, 16},
        {"mode 17 second draw passes", 17, 98304, true, true, 17},
        {"mode 17 second draw fails", 17, 98304, true, false, 0},
        {"free 8192", 0, 8192, false, false, 13},
        {"free 16384", 0, 16384, false, false, 14},
        {"free 32768 then pass", 0, 32768, true, true, 17},
        {"free 32768 then fail", 0, 32768, true, false, 15},
        {"free 65536", 0, 65536, false, false, 16},
        {"step-up stores its mode", 18, 512, false, false, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.mode);
        // No case expects 4, so finding it afterwards proves that a plain game left the stored id
        // alone.
        store->setInt(k::kSettingsRecord, k::kDrawnOddsId, 4);
        store->setBool(k::kSettingsRecord, k::kBackKeyEnabled, true);
        // Records are not cleared between cases, and some modes occur more than once, so the total
        // is compared with its value just before the game.
        const int before = store->getInt(c.mode, k::kTotalGames);
        script = {at(indexOf(draw, c.entry))};
        if (c.third)
            script.push_back(c.pass ? thirdPass() : thirdFail());
        // The delay comes last, after the second draw if there is one. In another order the
        // numbers would be read for the wrong purpose.
        script.push_back(kNoDelay);
        DrawOutcome out = draw.drawGame(*store);
        EXPECT_TRUE(script.empty()) << "every scripted number is drawn, the delay included";
        EXPECT_EQ(store->getInt(c.mode, k::kTotalGames), before + 1);
        EXPECT_EQ(out.gameCount, store->getInt(c.mode, k::kGameCount));
        if (c.oddsId) {
            EXPECT_EQ(out.kind, DrawOutcome::Kind::Hit);
            EXPECT_EQ(out.oddsId, c.oddsId);
            EXPECT_EQ(store->getInt(k::kSettingsRecord, k::kDrawnOddsId), c.oddsId);
            // A hit also switches the back key off; a plain game leaves it as it was.
            EXPECT_FALSE(store->getBool(k::kSettingsRecord, k::kBackKeyEnabled));
        } else {
            EXPECT_EQ(out.kind, DrawOutcome::Kind::Plain);
            EXPECT_EQ(store->getInt(k::kSettingsRecord, k::kDrawnOddsId), 4) << "untouched";
            EXPECT_TRUE(store->getBool(k::kSettingsRecord, k::kBackKeyEnabled));
        }
    }
}

TEST_F(Draw, CountsGamesInTheRecordInPlay) {
    start(7);
    store->setInt(catalog::recordIndex(7), k::kGameCount, 41);
    store->setInt(catalog::recordIndex(7), k::kTotalGames, 1000);
    // Both games are scripted at once: a plain one, then a hit on 128, the value that mode 7's
    // table holds.
    script = {at(zeroIndex()), kNoDelay, at(indexOf(draw, 128)), kNoDelay};
    DrawOutcome plain = draw.drawGame(*store);
    EXPECT_EQ(plain.kind, DrawOutcome::Kind::Plain);
    EXPECT_EQ(plain.gameCount, 42);
    DrawOutcome hit = draw.drawGame(*store);
    EXPECT_EQ(hit.kind, DrawOutcome::Kind::Hit);
    EXPECT_EQ(hit.gameCount, 43) << "the counter shows the game that froze too";
    EXPECT_EQ(store->getInt(catalog::recordIndex(7), k::kTotalGames), 1002);
    // The neighbouring record shows that only the mode being played is counted.
    EXPECT_EQ(store->getInt(catalog::recordIndex(6), k::kTotalGames), 0);
    EXPECT_EQ(store->getInt(k::kSettingsRecord, k::kAllGames), 0) << "totals are the panel's";
}

// A save whose counters stand at the largest number a save holds: playing on keeps them
// there, never wrapping to negative counts (nor, under the sanitizer, aborting).
TEST_F(Draw, CountersAtTheLimitStayThere) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        int record;
        const char* key;
    } counters[] = {
        {catalog::recordIndex(9), k::kGameCount},   {catalog::recordIndex(9), k::kTotalGames},
        {catalog::recordIndex(9), k::kFreezeCount}, {k::kSettingsRecord, k::kPlaysStarted},
        {k::kStepUpRecord, k::kChallengeCount},
    };
    // Set before start(), which writes only the mode and the step and so leaves these counters at
    // the limit.
    for (const auto& c : counters) store->setInt64(c.record, c.key, kMax);
    start(catalog::kStepUpMode);
    EXPECT_EQ(playrules::startPlay(*store),
              catalog::kStepUpMode);  // a challenge begins, and is counted
    start(9);
    EXPECT_EQ(playrules::startPlay(*store), 9);
    // One plain game and one hit, so that both ways through the draw try to count beyond the
    // limit.
    script = {at(zeroIndex()), kNoDelay, at(indexOf(draw, 512)), kNoDelay};
    EXPECT_EQ(draw.drawGame(*store).kind, DrawOutcome::Kind::Plain);
    const DrawOutcome hit = draw.drawGame(*store);
    EXPECT_EQ(hit.kind, DrawOutcome::Kind::Hit);
    EXPECT_EQ(hit.gameCount, kMax);
    // Adds to the freeze counter, which already stands at the limit as well, and clears the game
    // count of the record.
    playrules::recordFreeze(*store, 9, hit.oddsId);
    for (const auto& c : counters) {
        if (std::string(c.key) == k::kGameCount)
            continue;  // a freeze starts the count again
        EXPECT_EQ(store->getInt64(c.record, c.key), kMax) << c.key;
    }
}

// The limit is checked after the game has been counted. At step 0, 510 games before make this one
// number 511 and it stays plain; 511 before make it number 512, and the step fails unless that
// very game hits.
TEST_F(Draw, StepUpLimitGame) {
    const struct {
        int step, gamesBefore;
        bool hit;
        DrawOutcome::Kind kind;
    } cases[] = {
        {0, 510, false, DrawOutcome::Kind::Plain},       // game 511 of 512
        {0, 511, false, DrawOutcome::Kind::StepFailed},  // game 512 without a hit
        {0, 511, true, DrawOutcome::Kind::Hit},          // a hit on the limit game wins
        {8, 0, false, DrawOutcome::Kind::Plain},
        {8, 1, false, DrawOutcome::Kind::StepFailed},
        {8, 1, true, DrawOutcome::Kind::Hit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " after " << c.gamesBefore);
        start(18, c.step);
        store->setInt(k::kStepUpRecord, k::kGameCount, c.gamesBefore);
        // stepOdds() gives the value that a hit has in the table of that step, for instance 2 at
        // step 8.
        script = {at(c.hit ? indexOf(draw, catalog::stepOdds(c.step)) : zeroIndex()), kNoDelay};
        DrawOutcome out = draw.drawGame(*store);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.gameCount, c.gamesBefore + 1);
    }
    // Outside STEP-UP the game count has no limit.
    start(9);
    store->setInt(catalog::recordIndex(9), k::kGameCount, 5000);
    script = {at(zeroIndex()), kNoDelay};
    EXPECT_EQ(draw.drawGame(*store).kind, DrawOutcome::Kind::Plain);
}

// In these cases the numbers whose low two bits are zero, 0x00 and 0xFC, give 2.5 s, while 0x02,
// 0x03 and 0x05 give none. The delay is drawn for plain games too, so each game uses two numbers
// here whether it hits or not.
TEST_F(Draw, DelayIsDrawnOnEveryGame) {
    start(3);
    const struct {
        bool hit;
        std::uint32_t delayDraw;
        float delay;
    } cases[] = {
        {false, 0x00u, 2.5f}, {false, 0x05u, 0.0f}, {true, 0xFCu, 2.5f},
        {true, 0x02u, 0.0f},  {true, 0x03u, 0.0f},
    };
    for (const auto& c : cases) {
        script = {at(c.hit ? indexOf(draw, 8) : zeroIndex()), c.delayDraw};
        // Counts this game alone, since `drawn` otherwise runs on through all cases.
        drawn = 0;
        DrawOutcome out = draw.drawGame(*store);
        EXPECT_EQ(drawn, 2);
        EXPECT_EQ(out.freezeDelay, c.delay) << c.delayDraw;
        EXPECT_EQ(out.kind, c.hit ? DrawOutcome::Kind::Hit : DrawOutcome::Kind::Plain);
    }
}

TEST_F(Draw, ReadsNeverAddKeys) {
    store->record(k::kSettingsRecord).erase(k::kGameMode);
    store->record(k::kStepUpRecord).erase(k::kCurrentMode);
    // Done by hand because start() would write the very keys that were just erased.
    draw.recordIndex = 0;
    draw.buildTable(0, *store);
    script = {at(zeroIndex()), kNoDelay};
    draw.drawGame(*store);
    EXPECT_EQ(store->record(k::kSettingsRecord).count(k::kGameMode), 0u);
    EXPECT_EQ(store->record(k::kStepUpRecord).count(k::kCurrentMode), 0u);
    // The game itself was counted as usual, so the missing keys were really read past and the draw
    // did not simply give up.
    EXPECT_EQ(store->getInt(k::kFreeRecord, k::kGameCount), 1);
}

// A seed and a thread count give one report; each thread plays a stream of its own, and the
// streams add up to exactly the games asked for.
TEST(OddsLab, SameSeedAndThreadsSameReport) {
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        OddsLabReport a = runOddsSimulation(0, 200001, 42, 0.99, threads),
                      b = runOddsSimulation(0, 200001, 42, 0.99, threads);
        // One row for each of the five odds ids that free mode can store, and a last one for all
        // hits together.
        ASSERT_EQ(a.rows.size(), 6u);
        for (size_t i = 0; i < a.rows.size(); ++i) {
            EXPECT_EQ(a.rows[i].hits, b.rows[i].hits);
            // In free mode every row covers all games of all threads, not one thread's part.
            EXPECT_EQ(a.rows[i].games, 200001u);
        }
        EXPECT_EQ(a.longestRun, b.longestRun);
        EXPECT_EQ(a.delayShare, b.delayShare);
        EXPECT_EQ(a.rows.back().hits, a.rows[0].hits + a.rows[1].hits + a.rows[2].hits +
                                          a.rows[3].hits + a.rows[4].hits);
    }
    // More threads are other streams, not the same games cut up.
    const OddsLabReport one = runOddsSimulation(1, 300000, 7, 0.99, 1),
                        three = runOddsSimulation(1, 300000, 7, 0.99, 3);
    // The share of delayed games serves as a fingerprint here: the same games divided among three
    // threads would give exactly the same share.
    EXPECT_NE(one.delayShare, three.delayShare);
    const OddsLabReport steps = runOddsSimulation(18, 300000, 7, 0.99, 3);
    std::uint64_t played = 0;
    // In STEP-UP each game belongs to the row of the step it was played on, so the rows have to
    // add up to the games asked for. In free mode the same sum would count each game once per row.
    for (const OddsRow& r : steps.rows) played += r.games;
    EXPECT_EQ(played, 300000u);
}

TEST(OddsLab, BinomialIntervalMatchesKnownQuantiles) {
    std::uint64_t lo = 0, hi = 0;
    // A level of 0.99 leaves 0.5% on either side.
    binomialInterval(100, 0.5, 0.99, lo, hi);  // exact 0.5% and 99.5% points: 37 and 63
    EXPECT_EQ(lo, 37u);
    EXPECT_EQ(hi, 63u);
    // With so small a mean the distribution is lopsided: the interval reaches about 7 below 10.17
    // but almost 9 above it.
    binomialInterval(1000000, 1.0 / 98304, 0.99, lo, hi);  // Poisson-like, mean 10.17
    EXPECT_EQ(lo, 3u);
    EXPECT_EQ(hi, 19u);
    // Without trials there can be no hits. `hi` still holds 19 from the call before, so 0 shows
    // that it is written in this case too.
    binomialInterval(0, 0.5, 0.99, lo, hi);
    EXPECT_EQ(hi, 0u);
}
