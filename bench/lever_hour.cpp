// SPDX-License-Identifier: MIT
// One hour of game time with the lever held at setting 5 and a table that never hits: every
// 0.01 s tick must play its game, 360,000 in all, at 45 frames per second. Reports game time
// per second of process time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/LeverBench.h"
#include "engine/audio/AudioEngine.h"

namespace {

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

        const auto start = std::chrono::steady_clock::now();
        harness->touchDown(lever);
        for (int frame = 0; frame < 45 * 3600; ++frame) harness->step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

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

BENCHMARK(BM_LeverHeldOneHour)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
