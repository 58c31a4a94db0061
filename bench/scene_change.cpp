// SPDX-License-Identifier: MIT
// The longest frames at the two scene changes a player waits through: the splash giving way
// to the title, and the title's START giving way to play (a half-second cross-fade). Each frame
// is stepped and drawn (by the game's CPU renderer, 576 x 1024, as a window without a GPU
// draws) and timed on the wall clock, against a quiet frame of the screen the change leads to:
// one that draws all of that screen while it plays on. The title's is the median of twenty
// drawn title frames (its background breathes over the whole screen a dozen times a second, so
// those frames are drawn whole, and the frames between are not drawn at all); play's is the
// median of twenty play frames drawn whole (the renderer is told to forget the frame before).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// MK_BENCH_FRAMES=1 prints each frame's game time and milliseconds on stderr, to see which
// frame of a change is the long one.
double stepMs(mk::Harness& h) {
    static const bool print = std::getenv("MK_BENCH_FRAMES") != nullptr;
    const double at = h.time();
    const auto t0 = std::chrono::steady_clock::now();
    h.step();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (print)
        std::fprintf(stderr, "%.3f %.3f\n", at, ms);
    return ms;
}

void BM_SceneChangeFrames(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("mk-scene-change-" + std::to_string(::getpid()));
    mk::sdl::installMediaServices();
    std::vector<double> splash, start, steady, steadyPlay;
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
        std::vector<double> play;
        for (int i = 0; i < 20; ++i) {
            renderer->forgetLastFrame();
            play.push_back(stepMs(*harness));
        }
        std::sort(quiet.begin(), quiet.end());
        std::sort(play.begin(), play.end());
        splash.push_back(worstSplash);
        start.push_back(worstStart);
        steady.push_back(quiet[quiet.size() / 2]);
        steadyPlay.push_back(play[play.size() / 2]);

        state.PauseTiming();
        harness->setRenderer(nullptr);
        harness.reset();
        AudioManager::deleteInstance();
        SaveStore::resetForTests();
        state.ResumeTiming();
    }
    // The worst frame of each run (each a fresh start of the game; the first also of the
    // process, with nothing cached) and their median, which one frame a busy machine holds up
    // in one run does not move.
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["splash_to_title_worst_ms"] = worst(splash);
    state.counters["start_to_play_worst_ms"] = worst(start);
    state.counters["splash_to_title_median_ms"] = median(splash);
    state.counters["start_to_play_median_ms"] = median(start);
    state.counters["quiet_title_frame_ms"] = median(steady);
    state.counters["quiet_play_frame_ms"] = median(steadyPlay);
    state.counters["splash_to_title_x_quiet"] = median(splash) / median(steady);
    state.counters["start_to_play_x_quiet"] = median(start) / median(steadyPlay);
    state.counters["start_to_play_x_quiet_title"] = median(start) / median(steady);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SceneChangeFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
