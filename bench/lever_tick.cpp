// SPDX-License-Identifier: MIT
// One game through the entry the lever timer calls (the draw, the record updates and the game
// counter's label), against the draw alone on the save records in the same run. The tick is
// meant to stay within 20 times the draw.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/LeverBench.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Director.h"
#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/play/GameScene.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace {

struct TempData {
    std::filesystem::path dir;
    TempData() {
        dir = std::filesystem::temp_directory_path() / "mk-bench-lever-tick";
        useGameFolders(dir);
        SaveStore::resetForTests();
    }
    ~TempData() {
        SaveStore::resetForTests();
        std::filesystem::remove_all(dir);
    }
};

void BM_DrawOnSaveRecords(benchmark::State& state) {
    TempData data;
    SaveStore* store = SaveStore::getInstance();
    mk::useSeededSeams(1, 0);
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 1);
    FlagDraw d;
    d.recordIndex = 1;
    d.buildTable(1, *store);
    d.flagTable.assign(FlagDraw::kTableSize, 0);
    for (auto _ : state) {
        DrawOutcome out = d.drawGame(*store);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DrawOnSaveRecords);

// The game scene with the lever held at setting 5 and a table that never hits; each
// iteration is one call of the lever timer's entry.
void BM_LeverTick(benchmark::State& state) {
    TempData data;
    SaveStore* store = SaveStore::getInstance();
    auto [harness, game, lever] = startNoHitLever(store);
    harness->touchDown(lever);
    for (auto _ : state) game->leverTick(0.01f);
    harness->touchUp(lever);
    harness.reset();
}
BENCHMARK(BM_LeverTick);

}  // namespace
