// SPDX-License-Identifier: MIT
// Any bytes as the save file, through the store: load (and repair), every typed read of every
// record, a few games played from it (the counters at their limits among them), save, load
// again; the second load must see what was saved.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "game/play/FlagDraw.h"
#include "game/play/PlayRules.h"
#include "game/savedata/SaveStore.h"

namespace {

SaveStore* loadAndReadEverything() {
    SaveStore::resetForTests();
    SaveStore* store = SaveStore::getInstance();
    for (int r = -1; r <= savekey::kRecordCount + 1; ++r) {
        for (const auto& [key, value] : store->record(r)) {
            (void)store->getInt(r, key);
            (void)store->getInt64(r, key);
            (void)store->getBool(r, key);
            (void)store->getString(r, key);
            (void)value.asFloat();
            (void)value.asDouble();
        }
        (void)store->getInt(r, "missing key");
    }
    return store;
}

// A play as the game scene starts it, and games drawn until a freeze or a failed step is
// recorded: whatever the file held, the rules must not overflow or index out of range.
void playAFewGames(SaveStore& store) {
    FlagDraw draw;
    draw.recordIndex = playrules::startPlay(store);
    draw.buildTable(draw.recordIndex, store);
    for (int game = 0; game < 40; ++game) {
        const DrawOutcome out = draw.drawGame(store);
        if (out.kind == DrawOutcome::Kind::Hit) {
            playrules::recordFreeze(store, draw.recordIndex, out.oddsId);
            break;
        }
        if (out.kind == DrawOutcome::Kind::StepFailed) {
            playrules::failStep(store);
            break;
        }
    }
}

// The records as the save file holds them.
std::string asSaved(const std::vector<mk::ValueMap>& records) {
    mk::ValueMap root;
    for (size_t i = 0; i < records.size(); ++i) root["data_" + std::to_string(i)] = records[i];
    return mk::plistToString(root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useGameFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearScratch();
    fuzz::writeScratch("Data_Mode.plist", data, size);
    const size_t loaded = loadAndReadEverything()->records.size();
    mk::useSeededSeams(size, 1700000000, true);
    playAFewGames(*SaveStore::getInstance());
    FUZZ_CHECK(SaveStore::getInstance()->save());
    // What was saved, loaded again, must be written as the very same file (reals that are not
    // numbers never equal themselves, so the text is compared, not the values).
    const std::string saved = mk::FileUtils::getInstance().getStringFromFile(SaveStore::filePath());
    SaveStore* reloaded = loadAndReadEverything();
    FUZZ_CHECK(reloaded->records.size() == loaded);
    FUZZ_CHECK(asSaved(reloaded->records) == saved);
    SaveStore::resetForTests();
    return 0;
}
