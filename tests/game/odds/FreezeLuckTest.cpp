// SPDX-License-Identifier: MIT
#include "game/odds/FreezeLuck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/text/Text.h"
#include "game/views/StatisticsPanel.h"

namespace {

// The geometric law written out the long way: a freeze comes after more than g games with
// chance (1 - p)^g, and a player's k freezes are independent.
long double moreThan(long double p, long double g) {
    return std::pow(1.0L - p, g);
}

TEST(FreezeLuck, LinesFollowTheGeometricLaw) {
    ASSERT_TRUE(text::setCurrent("en"));
    struct Case {
        int mode, freezes, shortest, longest;
        const char* shortestLine;
        const char* longestLine;
    };
    const Case cases[] = {
        // One freeze at 1/1024 after 3 games: (1023/1024)^3 of players waited longer.
        {10, 1, 3, 3, "shortest: 3 games, luckier than 99.7% of players",
         "longest: 3 games, luckier than 99.7% of players"},
        // At 1/2 a single game is the median: half the players needed more.
        {1, 1, 1, 1, "shortest: 1 game, luckier than 50.0% of players",
         "longest: 1 game, luckier than 50.0% of players"},
        // Ten freezes at 1/2, each on its first game: the shortest is what everyone gets, the
        // longest is better than almost everyone's.
        {1, 10, 1, 1, "shortest: 1 game, luckier than 0.1% of players",
         "longest: 1 game, luckier than 99.9% of players"},
        // A longest of one mean at 1/512: about e^-1 of single-freeze players waited longer.
        {9, 1, 512, 512, "shortest: 512 games, luckier than 36.8% of players",
         "longest: 512 games, luckier than 36.8% of players"},
        // Five freezes, one of them after six means.
        {9, 5, 40, 3000, "shortest: 40 games, luckier than 67.6% of players",
         "longest: 3000 games, luckier than 1.4% of players"},
        // Free mode mixes the rare classes: 15 entries in 65536.
        {0, 2, 100, 20000, "shortest: 100 games, luckier than 95.5% of players",
         "longest: 20000 games, luckier than 2.0% of players"},
        // A first-game freeze at 1/98304 needs three decimals not to read as 100%.
        {17, 1, 1, 1, "shortest: 1 game, luckier than 99.999% of players",
         "longest: 1 game, luckier than 99.999% of players"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.freezes << " freezes");
        const auto lines = StatisticsPanel::luckLines(c.mode, c.freezes, c.shortest, c.longest);
        EXPECT_EQ(lines[0], c.shortestLine);
        EXPECT_EQ(lines[1], c.longestLine);

        const long double p = luck::freezeChance(c.mode);
        const long double k = c.freezes;
        const long double shortest = std::pow(moreThan(p, c.shortest), k);
        const long double longest = 1 - std::pow(1 - moreThan(p, c.longest), k);
        EXPECT_NEAR(luck::luckierThanByShortest(luck::freezeChance(c.mode), c.freezes, c.shortest),
                    static_cast<double>(shortest), 1e-12);
        EXPECT_NEAR(luck::luckierThanByLongest(luck::freezeChance(c.mode), c.freezes, c.longest),
                    static_cast<double>(longest), 1e-12);
    }
    text::setCurrent(text::kDefaultLanguage);
}

// The page around the lines is Japanese: so are they, with the page's full-width units.
TEST(FreezeLuck, LinesSpeakThePagesLanguage) {
    ASSERT_EQ(text::current(), text::kDefaultLanguage);
    const auto lines = StatisticsPanel::luckLines(10, 1, 3, 3);
    EXPECT_EQ(lines[0], "最短3Ｇ：プレイヤーの99.7％より強運");
    EXPECT_EQ(lines[1], "最長3Ｇ：プレイヤーの99.7％より強運");
    const auto none = StatisticsPanel::luckLines(9, 0, 0, 0);
    EXPECT_EQ(none[0], "まだフリーズなし");
    EXPECT_EQ(none[1], "プレイヤーの半数が355Ｇ以内に引く");
}

TEST(FreezeLuck, ChancesOfTheModes) {
    EXPECT_DOUBLE_EQ(luck::freezeChance(0), 15.0 / 65536);
    EXPECT_DOUBLE_EQ(luck::freezeChance(1), 0.5);
    EXPECT_DOUBLE_EQ(luck::freezeChance(16), 1.0 / 65536);
    EXPECT_DOUBLE_EQ(luck::freezeChance(17), 1.0 / 98304);
    // STEP-UP changes its odds by step; nothing outside the catalogue has odds.
    for (int mode : {18, 19, -1}) EXPECT_EQ(luck::freezeChance(mode), 0) << mode;
}

TEST(FreezeLuck, ExtremeSharesNeverRoundToAllOrNone) {
    EXPECT_EQ(luck::percent(0), "0.0");
    EXPECT_EQ(luck::percent(1), "100.0");
    EXPECT_EQ(luck::percent(0.99999), "99.999");
    EXPECT_EQ(luck::percent(0.0004), "0.04");
    // Beyond six decimals the share is shown in scientific notation, still not zero.
    const std::string tiny = luck::percent(luck::luckierThanByLongest(0.5, 1, 60));
    EXPECT_NE(std::stod(tiny), 0.0) << tiny;
    // The longest of a run of dry luck, far past anything the law expects, is still a share.
    EXPECT_GT(luck::luckierThanByLongest(1.0 / 65536, 1, 5000000), 0.0);
}

TEST(FreezeLuck, BeforeTheFirstFreezeTheLinesSayHowSoonHalfOfAllPlayersHaveOne) {
    // Half of all players have a freeze at 1/512 within 355 games: 1 - (511/512)^355 >= 1/2.
    ASSERT_TRUE(text::setCurrent("en"));
    const auto lines = StatisticsPanel::luckLines(9, 0, 0, 0);
    EXPECT_EQ(lines[0], "no freeze yet");
    EXPECT_EQ(lines[1], "half of all players have one within 355 games");
    EXPECT_GE(luck::shareWithin(1.0 / 512, 355), 0.5);
    EXPECT_LT(luck::shareWithin(1.0 / 512, 354), 0.5);
    // At 1/2 half of all players have it at the very first game.
    EXPECT_EQ(StatisticsPanel::luckLines(1, 0, 0, 0)[1],
              "half of all players have one within 1 game");
    text::setCurrent(text::kDefaultLanguage);
}

}  // namespace
