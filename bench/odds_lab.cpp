// SPDX-License-Identifier: MIT
// The odds laboratory against the bare loops it is made of, in one run: games per second on
// one thread, and on several.
//
// The bare loop is two generator numbers and one table read per game, counted. STEP-UP does
// more per game by its rules (the step's game limit is checked on every game, and a hit or a
// failure moves to another step's table), so its laboratory is measured against a bare loop
// that climbs the same ladder. Wall times on a shared machine are noisy: each case runs ten
// short times and the minimum is the figure to compare.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/play/FlagDraw.h"
#include "game/play/OddsLab.h"
#include "game/play/ScratchPlay.h"
#include "game/savedata/ModeCatalog.h"

namespace {

constexpr std::uint64_t kGames = 20000000;

double minimum(const std::vector<double>& v) {
    double m = v.empty() ? 0 : v[0];
    for (double x : v) m = x < m ? x : m;
    return m;
}

void measured(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.1)
        ->Repetitions(10)
        ->ComputeStatistics("min", minimum);
}

void gamesPerSecond(benchmark::State& state) {
    state.counters["games_per_s"] = benchmark::Counter(
        static_cast<double>(kGames), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareLoop(benchmark::State& state) {
    FlagDraw d;
    Pcg32 seeds(7, 7);
    d.buildTableWith(16, 0, seeds);
    Pcg32 rng(1, 1);
    for (auto _ : state) {
        std::uint64_t hits = 0, delays = 0;
        for (std::uint64_t g = 0; g < kGames; ++g) {
            hits += d.flagTable[rng() & 0xFFFFu] != 0;
            delays += (rng() & 3u) == 0;
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(delays);
    }
    gamesPerSecond(state);
}
BENCHMARK(BM_BareLoop)->Apply(measured);

// The same two numbers and table read, on the table of the step in play, with the ladder's
// moves: a hit climbs a step, the step's limit without one goes back to the first.
void BM_BareStepUpLoop(benchmark::State& state) {
    FlagDraw d[catalog::kStepCount];
    Pcg32 seeds(7, 7);
    for (int s = 0; s < catalog::kStepCount; ++s)
        d[s].buildTableWith(catalog::kStepUpMode, s, seeds);
    Pcg32 rng(1, 1);
    for (auto _ : state) {
        std::uint64_t climbs = 0, delays = 0;
        int step = 0;
        std::int64_t count = 0;
        const std::int32_t* table = d[0].flagTable.data();
        std::int64_t limit = catalog::stepLimit(0);
        for (std::uint64_t g = 0; g < kGames; ++g) {
            ++count;
            const bool hit = table[rng() & 0xFFFFu] != 0;
            delays += (rng() & 3u) == 0;
            if (hit || count >= limit) [[unlikely]] {
                climbs += hit;
                step = hit && step + 1 < catalog::kStepCount ? step + 1 : 0;
                count = 0;
                table = d[step].flagTable.data();
                limit = catalog::stepLimit(step);
            }
        }
        benchmark::DoNotOptimize(climbs);
        benchmark::DoNotOptimize(delays);
    }
    gamesPerSecond(state);
}
BENCHMARK(BM_BareStepUpLoop)->Apply(measured);

// Mode 16 (1/65536), Free mode (the branchiest) and STEP-UP, on 1 and 4 threads.
void BM_OddsLab(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        OddsLabReport rep = runOddsSimulation(mode, kGames, 42, 0.99, threads);
        benchmark::DoNotOptimize(rep.rows.data());
    }
    gamesPerSecond(state);
}
BENCHMARK(BM_OddsLab)
    ->Args({16, 1})
    ->Args({16, 4})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({18, 1})
    ->Args({18, 4})
    ->Apply(measured);

}  // namespace
