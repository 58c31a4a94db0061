// The odds laboratory against the bare loop it is made of (two generator numbers and one table
// read per game, counted), in one run: games per second on one thread, and on several.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/play/FlagDraw.h"
#include "game/play/OddsLab.h"
#include "game/play/ScratchPlay.h"

namespace {

constexpr std::uint64_t kGames = 20000000;

void BM_BareLoop(benchmark::State& state) {
    FlagDraw d;
    Pcg32 seeds(7, 7);
    d.createFlagWith(16, 0, seeds);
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
    state.counters["games_per_s"] = benchmark::Counter(
        static_cast<double>(kGames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mode 16 (1/65536) and Free mode (the branchiest), on 1 and 4 threads.
void BM_OddsLab(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        OddsLabReport rep = runOddsSimulation(mode, kGames, 42, 0.99, threads);
        benchmark::DoNotOptimize(rep.rows.data());
    }
    state.counters["games_per_s"] = benchmark::Counter(
        static_cast<double>(kGames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OddsLab)
    ->Args({16, 1})
    ->Args({16, 4})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({18, 1})
    ->Args({18, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
