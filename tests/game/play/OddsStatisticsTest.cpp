// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/odds/OddsLaw.h"
#include "game/play/OddsLab.h"
#include "game/savedata/ModeCatalog.h"

// Every mode, played through the real draw rule with a fixed seed, must show its promised
// odds: each odds id's hit count within the 99.9% interval. The rarer modes get more games
// so that they still see a hundred hits or so.
TEST(OddsStatistics, EveryModeMatchesItsOdds) {
    for (int mode = 0; mode < catalog::kModeCount; ++mode) {
        const std::uint64_t games = mode >= 13 || mode == 0 ? 8000000 : 1000000;
        const OddsLabReport rep = runOddsSimulation(mode, games, 20240601u + mode, 0.999);
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ASSERT_FALSE(rep.rows.empty());
        for (const OddsRow& r : rep.rows) {
            EXPECT_TRUE(r.inside) << "odds id " << r.oddsId << ": " << r.hits << " hits in "
                                  << r.games << " games, expected " << r.hitsLow << " .. "
                                  << r.hitsHigh;
            if (mode == catalog::kStepUpMode && r.oddsId <= 3)
                continue;
            EXPECT_GT(r.hits, 50u) << "odds id " << r.oddsId << " too few hits to judge";
        }
        EXPECT_NEAR(rep.delayShare, 0.25, 0.002);
        if (mode == catalog::kStepUpMode) {
            ASSERT_EQ(rep.steps.size(), 9u);
            for (const StepRow& s : rep.steps)
                EXPECT_TRUE(s.inside)
                    << "step " << s.step << ": " << s.share << " against " << s.expected;
        } else {
            EXPECT_TRUE(rep.longestRunInside) << rep.longestRun << " against " << rep.longestRunLow
                                              << " .. " << rep.longestRunHigh;
        }
    }
}

namespace {

// P(no run of x misses) after m games for every m up to n, by the renewal recurrence: exact,
// and slow enough that it only serves as the yardstick.
double exactNoRun(std::uint64_t n, std::uint64_t x, double p) {
    if (x > n)
        return 1;
    const double c = p * std::pow(1 - p, static_cast<double>(x));
    std::vector<double> none(n + 1, 1.0);
    for (std::uint64_t m = x; m <= n; ++m)
        none[m] = m == x ? 1 - std::pow(1 - p, static_cast<double>(x))
                         : none[m - 1] - c * none[m - x - 1];
    return none[n];
}

}  // namespace

// The longest dry run's law against the exact recurrence, from a handful of games (where the
// longest run is nearly always all of them) to many runs of the odds, at odds whose x + 1 = 1/p
// makes two roots of the recurrence meet.
TEST(OddsStatistics, LongestRunLawIsExactForShortAndLongPlays) {
    struct Case {
        std::uint64_t games;
        double p;
    };
    const Case cases[] = {{1, 0.5},           {10, 0.5},         {700, 0.5},
                          {30, 1.0 / 16},     {100, 1.0 / 16},   {3000, 1.0 / 16},
                          {300, 1.0 / 512},   {1000, 1.0 / 512}, {6000, 1.0 / 512},
                          {100, 1.0 / 65536}, {6000, 1.0 / 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.games << " games at 1/" << 1 / c.p);
        double mean = 0;
        std::uint64_t low = 0, high = 0;
        for (std::uint64_t x = 1; x <= c.games + 1; ++x) {
            const double atLeast = 1 - exactNoRun(c.games, x, c.p);
            ASSERT_NEAR(longestRunAtLeast(c.games, x, c.p), atLeast, 1e-6) << "x " << x;
            mean += atLeast;
            if (atLeast >= 1 - 0.005)
                low = x;
            if (atLeast > 0.005)
                high = x;
        }
        const LongestRunLaw law = longestRunLaw(c.games, c.p, 0.99);
        EXPECT_NEAR(law.expected, mean, 1e-3 * mean + 1e-6);
        EXPECT_EQ(law.low, low);
        EXPECT_EQ(law.high, high);
    }
}

// A hundred games at 1/98304 are almost surely a hundred games without a hit; a report that
// expects none and calls that run wrong is the fault this guards against.
TEST(OddsStatistics, ShortPlayExpectsTheWholePlayAsItsLongestRun) {
    const OddsLabReport rep = runOddsSimulation(catalog::kMode98304, 100, 7);
    EXPECT_EQ(rep.longestRun, 100u);
    EXPECT_NEAR(rep.expectedLongestRun, 100, 0.1);
    EXPECT_EQ(rep.longestRunLow, 100);
    EXPECT_EQ(rep.longestRunHigh, 100);
    EXPECT_TRUE(rep.longestRunInside);
    const LongestRunLaw huge = longestRunLaw(4000000000ull, 1.0 / 98304, 0.99);
    EXPECT_GT(huge.expected, 98304 * 10.0);
    EXPECT_LT(huge.low, static_cast<std::uint64_t>(huge.expected));
    EXPECT_GT(huge.high, static_cast<std::uint64_t>(huge.expected));
}

// The threads play parts of one run of games, one after the other: a dry run goes on from one
// part into the next, and each part's first freeze took the games left over before it too.
TEST(OddsStatistics, DryRunsAndFreezesRunOnAcrossTheThreadsParts) {
    for (int threads : {1, 3, 16}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        // 2000 games at 1/98304: no freeze with this seed, so the whole run is one dry run.
        const OddsLabReport dry = runOddsSimulation(17, 2000, 5, 0.99, threads);
        ASSERT_EQ(dry.rows[0].hits, 0u);
        EXPECT_EQ(dry.longestRun, 2000u);
        EXPECT_TRUE(dry.longestRunInside);

        const OddsLabReport wet = runOddsSimulation(9, 200000, 5, 0.99, threads);
        EXPECT_EQ(gapTotal(wet), wet.rows[0].hits);
        EXPECT_TRUE(wet.longestRunInside);
    }
}

// A long run cuts each thread's stream into parts that whichever thread is free plays; the
// parts join up as the streams do, and who played which part leaves no trace in the report.
TEST(OddsStatistics, PartsOfStreamsJoinUpWhoeverPlaysThem) {
    const OddsLabReport a = runOddsSimulation(9, 6000000, 11, 0.99, 3),
                        b = runOddsSimulation(9, 6000000, 11, 0.99, 3);
    EXPECT_EQ(gapTotal(a), a.rows[0].hits);
    EXPECT_TRUE(a.longestRunInside);
    EXPECT_TRUE(a.rows[0].inside);
    EXPECT_EQ(a.rows[0].hits, b.rows[0].hits);
    EXPECT_EQ(a.gapCounts, b.gapCounts);
    EXPECT_EQ(a.longestRun, b.longestRun);
    EXPECT_EQ(a.delayShare, b.delayShare);

    // STEP-UP parts play whole challenges: each runs on past its share until its last challenge
    // has finished and the next plays that many fewer, so the games still add up exactly.
    const OddsLabReport c = runOddsSimulation(18, 6000000, 11, 0.99, 3),
                        d = runOddsSimulation(18, 6000000, 11, 0.99, 3);
    std::uint64_t played = 0;
    for (size_t i = 0; i < c.rows.size(); ++i) {
        played += c.rows[i].games;
        EXPECT_EQ(c.rows[i].hits, d.rows[i].hits);
        EXPECT_EQ(c.rows[i].games, d.rows[i].games);
    }
    EXPECT_EQ(played, 6000000u);
    EXPECT_EQ(c.challengesFinished, d.challengesFinished);
    ASSERT_EQ(c.steps.size(), 9u);
    for (const StepRow& s : c.steps) EXPECT_TRUE(s.inside) << "step " << s.step;
}
