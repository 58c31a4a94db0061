#include <gtest/gtest.h>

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
