// SPDX-License-Identifier: MIT
// One hour of game time with the lever held at setting 5 and a table that never hits: every
// 0.01 s tick must play its game, 360,000 in all, at 45 frames per second. Reports game time
// per second of the process's CPU time (all its threads), which a loaded machine does not
// inflate as it does the wall clock.
#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/LeverBench.h"
#include "engine/audio/AudioEngine.h"

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_LeverHeldOneHour(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "mk-bench-lever-hour";
    useGameFolders(dir);

    std::int64_t played = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SaveStore::resetForTests();
        SaveStore* store = SaveStore::getInstance();
        auto [harness, game, lever] = startNoHitLever(store);
        const std::int64_t before = store->getInt64(1, "総回転数");
        state.ResumeTiming();

        const double start = processCpuSeconds();
        harness->touchDown(lever);
        for (int frame = 0; frame < 45 * 3600; ++frame) harness->step();
        seconds += processCpuSeconds() - start;

        state.PauseTiming();
        played = store->getInt64(1, "総回転数") - before;
        harness->touchUp(lever);
        harness.reset();
        state.ResumeTiming();
        if (played != 360000)
            state.SkipWithError(("games played: " + std::to_string(played)).c_str());
    }
    state.counters["games"] = static_cast<double>(played);
    state.counters["game_s_per_cpu_s"] = 3600.0 * static_cast<double>(state.iterations()) / seconds;
    SaveStore::resetForTests();
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_LeverHeldOneHour)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime();

}  // namespace
