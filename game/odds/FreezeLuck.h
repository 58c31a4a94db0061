// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// How lucky a player's history is against the odds of the mode: the games a freeze takes follow
// the geometric law of the mode's chance per game, and a player with k freezes is compared with
// every other player who has had k freezes in the same mode.
namespace luck {

// Chance that one game of `mode` draws a freeze: 1/2^id for the fixed modes, 1/98304 for mode
// 17 and the five rare classes together for Free (15 entries of 65536). 0 for STEP-UP, whose
// odds change from step to step, and for any id outside the catalogue.
double freezeChance(int mode);

// Share of freezes that come within `games` games (the law's cumulative share).
double shareWithin(double chance, double games);

// Share of players with `freezes` freezes whose shortest took more games than `shortest`: the
// players this shortest was luckier than.
double luckierThanByShortest(double chance, std::int64_t freezes, std::int64_t shortest);
// Share of players with `freezes` freezes whose longest took more games than `longest`.
double luckierThanByLongest(double chance, std::int64_t freezes, std::int64_t longest);

// A share as a percentage with one decimal, or more decimals where one would round a share
// that is not exactly 0 or 1 to "0.0" or "100.0".
std::string percent(double share);

// "shortest: 3 games, luckier than 99.7% of players" from the catalogue: `which` is the
// key's stem, "luck.shortest" or "luck.longest".
std::string line(const std::string& which, std::int64_t games, double share);

}  // namespace luck
