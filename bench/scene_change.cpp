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
    std::vector<double> splash, start, steady, steadyPlay;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dir.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        files.setSearchPaths({});
        SaveStore::resetForTests();
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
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
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    state.counters["splash_to_title_worst_ms"] = worst(splash);
    state.counters["start_to_play_worst_ms"] = worst(start);
    state.counters["quiet_title_frame_ms"] = worst(steady);
    state.counters["quiet_play_frame_ms"] = worst(steadyPlay);
    state.counters["splash_to_title_x_quiet"] = worst(splash) / worst(steady);
    state.counters["start_to_play_x_quiet"] = worst(start) / worst(steadyPlay);
    state.counters["start_to_play_x_quiet_title"] = worst(start) / worst(steady);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SceneChangeFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
