// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The laws the odds laboratory holds what it saw against: the longest dry run and the spread of
// a hit count, for a chance per game.

// Longest run of games without a hit in `games` games with hit chance p per game.
struct LongestRunLaw {
    double expected = 0;
    // The run lies in [low, high] with at least `level` of the probability, at most
    // (1 - level) / 2 on each side.
    std::uint64_t low = 0, high = 0;
};
LongestRunLaw longestRunLaw(std::uint64_t games, double p, double level);
// P(longest run >= x).
double longestRunAtLeast(std::uint64_t games, std::uint64_t x, double p);

// Interval [low, high] of a binomial(n, p) count holding at least `level` of the mass, with
// at most (1 - level) / 2 on each side.
void binomialInterval(std::uint64_t n, double p, double level, std::uint64_t& low,
                      std::uint64_t& high);
