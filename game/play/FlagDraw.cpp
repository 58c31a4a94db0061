// SPDX-License-Identifier: MIT
#include "game/play/FlagDraw.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace {

// The save records as the rule sees them. Every access finds its key afresh: other code may
// add or replace keys between two games, and a read must never insert one.
struct StoreRecords {
    SaveStore& store;
    int recordIndex;

    // Stops at the largest stored number rather than wrapping to a negative count.
    std::int64_t bump(mk::ValueMap& r, const char* key) {
        mk::Value& v = r[key];
        const std::int64_t now = v.asInt64();
        const std::int64_t next = now < std::numeric_limits<std::int64_t>::max() ? now + 1 : now;
        v = mk::Value(static_cast<long long>(next));
        return next;
    }
    std::int64_t addGame() {
        // Written straight into the record (the lever's hot path), so the change is noted here.
        store.noteChange(SaveStore::Change::Play);
        mk::ValueMap& r = store.record(recordIndex);
        const std::int64_t games = bump(r, savekey::kGameCount);
        bump(r, savekey::kTotalGames);
        return games;
    }
    int gameMode() const { return store.getInt(savekey::kSettingsRecord, savekey::kGameMode); }
    int step() const { return store.getInt(savekey::kStepUpRecord, savekey::kCurrentMode); }
    void hit(int oddsId) {
        store.setInt(savekey::kSettingsRecord, savekey::kDrawnOddsId, oddsId);
        store.setBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled, false);
    }
};

struct SeamRandom {
    std::uint32_t operator()() const { return mk::seams().random32(); }
};

}  // namespace

void FlagDraw::fillTable(int modeId, int step) {
    flagTable.clear();
    flagTable.reserve(kTableSize);
    auto append = [this](int count, std::int32_t value) {
        flagTable.insert(flagTable.end(), static_cast<size_t>(count), value);
    };
    if (modeId == catalog::kStepUpMode) {
        const int d = catalog::stepOdds(step);
        append(kTableSize / d, d);
    } else if (modeId == catalog::kFreeMode) {
        append(8, 8192);
        append(4, 16384);
        append(2, 32768);
        append(1, 65536);
    } else if (modeId == catalog::kMode98304) {
        append(2, 98304);  // 65536 / 32768 entries; the second draw makes it 1/98304
    } else if (modeId >= 1 && modeId <= 16) {
        const int d = 1 << modeId;
        append(kTableSize / d, d);
    }
    // No other mode id reaches here; should one, its table never hits.
    flagTable.resize(kTableSize, 0);
}

void FlagDraw::buildTable(int modeId, int step) {
    buildTableWith(modeId, step, [] { return mk::seams().seedDevice(); });
}

void FlagDraw::buildTable(int modeId, const SaveStore& store) {
    buildTable(modeId, store.getInt(savekey::kStepUpRecord, savekey::kCurrentMode));
}

DrawOutcome FlagDraw::drawGame(SaveStore& store) const {
    StoreRecords records{store, recordIndex};
    SeamRandom random;
    return play(records, random);
}
