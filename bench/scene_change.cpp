// SPDX-License-Identifier: MIT
// The longest frames at the two scene changes a player waits through: the splash giving way
// to the title, and the title's START giving way to play. Each frame is stepped and drawn (by
// the game's CPU renderer, 576 x 1024, as a window without a GPU draws) and timed on the wall
// clock, against a quiet frame: the median of twenty title frames that were drawn (the title's
// background steps a dozen times a second, and the frames between are not drawn at all).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"
#include "engine/testing/Harness.h"
#include "game/app/AppController.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "tests/support/FirstStart.h"

namespace fs = std::filesystem;

namespace {

double stepMs(mk::Harness& h) {
    const auto t0 = std::chrono::steady_clock::now();
    h.step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SceneChangeFrames(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("mk-scene-change-" + std::to_string(::getpid()));
    mk::sdl::installMediaServices();
    std::vector<double> splash, start, steady;
    for (auto _ : state) {
        state.PauseTiming();
        prepareFirstStart(dir);
        auto harness = std::make_unique<mk::Harness>();
        // Today's bonus already taken, so START is the first thing the title offers.
        SaveStore::getInstance()->setInt64(savekey::kSettingsRecord, savekey::kLastLogin,
                                           mk::seams().unixSeconds());
        SaveStore::getInstance()->save();
        SaveStore::resetForTests();
        auto renderer = std::make_unique<mk::sdl::SoftwareRenderer>(576, 1024);
        harness->setRenderer(renderer.get());
        AppController app;
        state.ResumeTiming();

        harness->launch(app);
        double worstSplash = 0, worstStart = 0;
        std::vector<double> quiet;
        while (harness->time() < 3.0) {
            const double t = harness->time();
            const double ms = stepMs(*harness);
            if (t > 1.3)
                worstSplash = std::max(worstSplash, ms);
        }
        for (int tries = 0; quiet.size() < 20 && tries < 400; ++tries) {
            const double ms = stepMs(*harness);
            if (!renderer->lastFrameUnchanged())
                quiet.push_back(ms);
        }
        harness->touchDown({288, 440});
        stepMs(*harness);
        harness->touchUp({288, 440});
        while (harness->time() < 5.5) worstStart = std::max(worstStart, stepMs(*harness));
        std::sort(quiet.begin(), quiet.end());
        splash.push_back(worstSplash);
        start.push_back(worstStart);
        steady.push_back(quiet[quiet.size() / 2]);

        state.PauseTiming();
        harness->setRenderer(nullptr);
        harness.reset();
        AudioManager::deleteInstance();
        SaveStore::resetForTests();
        state.ResumeTiming();
    }
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    state.counters["splash_to_title_worst_ms"] = worst(splash);
    state.counters["start_to_play_worst_ms"] = worst(start);
    state.counters["quiet_frame_ms"] = worst(steady);
    state.counters["splash_to_title_x_quiet"] = worst(splash) / worst(steady);
    state.counters["start_to_play_x_quiet"] = worst(start) / worst(steady);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SceneChangeFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
