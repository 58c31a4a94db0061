// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The odds laboratory: plays many games of one mode through the same draw rule as the game,
// on scratch records with a fast seeded generator (never the player's save), and compares
// what it sees with the odds the mode promises.

struct OddsRow {
    int oddsId = 0;
    std::uint64_t games = 0;  // games in which this odds id could be drawn
    std::uint64_t hits = 0;
    double expectedOdds = 0;  // x of 1/x
    double observedOdds = 0;  // games / hits; 0 while there is no hit
    // Interval of the hit count that the expected odds give at the chosen level, and the same
    // as odds (oddsLow is the shorter odds; oddsHigh is 0 when no hit is possible).
    std::uint64_t hitsLow = 0, hitsHigh = 0;
    double oddsLow = 0, oddsHigh = 0;
    bool inside = false;
};

struct StepRow {
    int step = 0;
    double share = 0;     // finished challenges that cleared this step
    double expected = 0;  // exact probability of clearing steps 0 .. step
    double low = 0, high = 0;
    bool inside = false;
};

struct OddsLabReport {
    int mode = 0;
    std::uint64_t games = 0;
    std::uint64_t seed = 0;
    int threads = 1;
    double level = 0.99;
    std::vector<OddsRow> rows;  // per odds id; Free mode adds an "all classes" row with id 0
    // Longest run of games without a hit, against the expectation (modes 0 to 17).
    std::uint64_t longestRun = 0;
    double expectedLongestRun = 0, longestRunLow = 0, longestRunHigh = 0;
    bool longestRunInside = false;
    // Games that each freeze took, the game that drew it included (modes 0 to 17): bin i holds
    // 1 + i * gapBinWidth .. (i + 1) * gapBinWidth games, the last bin everything beyond. The
    // counts add up to the hits of every class; the plot draws them against `hitChance`, the
    // chance of a freeze per game.
    double hitChance = 0;
    std::uint64_t gapBinWidth = 0;
    std::vector<std::uint64_t> gapCounts;
    // STEP-UP only.
    std::uint64_t challengesFinished = 0, challengesCompleted = 0;
    std::vector<StepRow> steps;  // steps[8] is the whole ladder
    // Share of games that drew the 2.5 s freeze delay (expected 1/4).
    double delayShare = 0;
    double seconds = 0;
};

// The bins of the games-per-freeze counts for a chance p per game: a width of an eighth of the
// mean 1/p (at least one game) and 96 bins before the one that holds the rest, so the
// histogram reaches twelve means, where the law has fallen by a factor of e^12.
inline constexpr int kGapBins = 96;
std::uint64_t gapBinWidthFor(double chance);
// The freezes counted in the bins, and the share of them within the first `bins` bins.
std::uint64_t gapTotal(const OddsLabReport& report);
double gapShareWithin(const OddsLabReport& report, int bins);
// Where the report and the plot quote the cumulative share: after one mean (8 bins, rounded up
// to a bin) and after four.
inline constexpr int kGapMarks[] = {8, 32};

// Runs `games` games of `mode` (0 to 18; 18 plays STEP-UP challenges with their game limits),
// split over `threads` independent streams run side by side (a long run's streams in parts
// that whichever thread is free plays). The report depends on the seed and the number of
// threads only (one thread plays the same games on any machine).
// `played`, when given, counts the games as they are played (each thread adds to it every
// kPlayedStep games and at the end of what it plays), for a progress display read from another
// thread; counting changes nothing that is drawn.
OddsLabReport runOddsSimulation(int mode, std::uint64_t games, std::uint64_t seed,
                                double level = 0.99, int threads = 1,
                                std::atomic<std::uint64_t>* played = nullptr);
inline constexpr std::uint64_t kPlayedStep = 1 << 20;
// The laboratory's default: one thread per core (one where there are no threads).
int defaultOddsLabThreads();
