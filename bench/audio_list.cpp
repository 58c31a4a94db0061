// SPDX-License-Identifier: MIT
// Reading the audio list (data/audio.json, once per start) against reading its bytes alone, in
// the same run: what the JSON library costs the game's start.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveStore.h"

namespace {

void useAssets() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto& files = mk::FileUtils::getInstance();
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({"data"});
    auto scratch = std::filesystem::temp_directory_path() / "movrik-kota-bench-audio-list";
    std::filesystem::create_directories(scratch);
    files.setWritablePath(scratch.string());
    SaveStore::resetForTests();
    mk::AudioEngine::setBackendFactory(nullptr);
}

void BM_ReadFileOnly(benchmark::State& state) {
    useAssets();
    for (auto _ : state) {
        std::string text = mk::FileUtils::getInstance().getStringFromFile("audio.json");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ReadFileOnly);

void BM_ReadAudioList(benchmark::State& state) {
    useAssets();
    AudioManager* audio = AudioManager::getInstance();
    for (auto _ : state) {
        bool ok = audio->readAudioListFile("audio.json");
        if (!ok)
            state.SkipWithError("the audio list did not read");
        benchmark::DoNotOptimize(ok);
    }
    AudioManager::deleteInstance();
}
BENCHMARK(BM_ReadAudioList);

}  // namespace
