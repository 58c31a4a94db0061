// SPDX-License-Identifier: MIT
// The draw of one game against a bare table read, and the table build at the start of a play.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"
#include "game/play/FlagDraw.h"
#include "game/play/ScratchPlay.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace {

void BM_BuildTable(benchmark::State& state) {
    mk::useSeededSeams(1, 0);
    const int mode = static_cast<int>(state.range(0));
    FlagDraw d;
    for (auto _ : state) {
        d.buildTable(mode, 0);
        benchmark::DoNotOptimize(d.flagTable.data());
    }
}
// 18 is STEP-UP at step 0.
BENCHMARK(BM_BuildTable)->Arg(0)->Arg(1)->Arg(16)->Arg(18)->Unit(benchmark::kMicrosecond);

// The same random generator and the same table read as the rule, and nothing else.
void BM_BareLoop(benchmark::State& state) {
    mk::useSeededSeams(1, 0);
    FlagDraw d;
    d.buildTable(static_cast<int>(state.range(0)), 0);
    Pcg32 rng(1, 1);
    for (auto _ : state) {
        std::int32_t e = d.flagTable[rng() & 0xFFFFu];
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_BareLoop)->Arg(16);

// The whole rule of one game on scratch records (what the odds laboratory runs).
void BM_DrawGameRule(benchmark::State& state) {
    mk::useSeededSeams(1, 0);
    const int mode = static_cast<int>(state.range(0));
    FlagDraw d;
    d.buildTable(mode, 0);
    d.recordIndex = mode;
    ScratchRecords rec;
    rec.mode = mode;
    Pcg32 rng(1, 1);
    for (auto _ : state) {
        DrawOutcome out = d.play(rec, rng);
        benchmark::DoNotOptimize(out);
        if (out.kind == DrawOutcome::Kind::Hit)
            rec.gameCount = 0;
    }
}
BENCHMARK(BM_DrawGameRule)->Arg(16)->Arg(0)->Arg(1);

// The game's path: the rule on the save records, through the engine's random seam (seeded
// here; the system source adds about a microsecond per number).
void BM_DrawGameOnSaveRecords(benchmark::State& state) {
    char tmpl[] = "/tmp/mk-bench-XXXXXX";
    std::filesystem::path dir = ::mkdtemp(tmpl);
    mk::FileUtils::getInstance().setWritablePath(dir.string());
    SaveStore::resetForTests();
    SaveStore* store = SaveStore::getInstance();
    mk::useSeededSeams(1, 0);
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 16);
    FlagDraw d;
    d.recordIndex = 16;
    d.buildTable(16, *store);
    for (auto _ : state) {
        DrawOutcome out = d.drawGame(*store);
        benchmark::DoNotOptimize(out);
    }
    SaveStore::resetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrawGameOnSaveRecords);

}  // namespace
