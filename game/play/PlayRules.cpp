// SPDX-License-Identifier: MIT
#include "game/play/PlayRules.h"

#include <string>

#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace playrules {

using namespace savekey;

namespace {

void bump(SaveStore& store, int record, const std::string& key) {
    store.setInt64(record, key, store.getInt64(record, key) + 1);
}

bool offeredFromFree(const SaveStore& store) {
    return store.getInt(kSettingsRecord, kGameMode) == catalog::kFreeMode &&
           store.getString(kFreeRecord, kCurrentMode) == kFreeModeStepUp;
}

}  // namespace

int startPlay(SaveStore& store) {
    if (offeredFromFree(store))
        store.setInt(kSettingsRecord, kGameMode, catalog::kStepUpMode);
    const int mode = store.getInt(kSettingsRecord, kGameMode);
    bump(store, kSettingsRecord, kPlaysStarted);
    if (mode == catalog::kStepUpMode && store.getInt(kStepUpRecord, kChallengeRunning) == 0) {
        store.setInt(kStepUpRecord, kChallengeRunning, 1);
        bump(store, kStepUpRecord, kChallengeCount);
    }
    return mode;
}

bool playGoesOn(const SaveStore& store) {
    const bool stepsLeft = store.getInt(kSettingsRecord, kGameMode) == catalog::kStepUpMode &&
                           store.getInt(kStepUpRecord, kChallengeRunning) == 1;
    return stepsLeft || offeredFromFree(store);
}

void recordFreeze(SaveStore& store, int mode) {
    bump(store, mode, kFreezeCount);

    const int step = store.getInt(kStepUpRecord, kCurrentMode);
    if (mode == catalog::kFreeMode) {
        const int c = store.getInt(kSettingsRecord, kDrawnOddsId);
        if (c >= 13 && c <= 17)
            bump(store, kFreeRecord, kFreeClassCounters[c - 13]);
    } else if (mode == catalog::kStepUpMode && catalog::isStep(step)) {
        bump(store, kStepUpRecord, std::string(catalog::stepClearCounter(step)));
        store.setInt(kSettingsRecord, kDrawnOddsId, catalog::stepOddsId(step));
    }

    // A count of 0 means no freeze yet, so the first one sets both.
    const std::int64_t games = store.getInt64(mode, kGameCount);
    const std::int64_t shortest = store.getInt64(mode, kShortest);
    const std::int64_t longest = store.getInt64(mode, kLongest);
    if (shortest == 0 || games < shortest)
        store.setInt64(mode, kShortest, games);
    if (longest == 0 || games > longest)
        store.setInt64(mode, kLongest, games);
    store.setInt64(kSettingsRecord, kDrawnGames, games);
    store.setInt64(mode, kGameCount, 0);

    if (mode == catalog::kStepUpMode) {
        if (!catalog::isStep(step))
            return;
        const StepAfterClear after = afterStepCleared(step);
        if (after.ladderComplete) {
            store.setInt(kStepUpRecord, kChallengeRunning, 0);
            store.setString(kFreeRecord, kCurrentMode, kFreeModeNormal);
        }
        store.setInt(kStepUpRecord, kCurrentMode, after.next);
    } else if (mode == catalog::kFreeMode && store.getInt(kStepUpRecord, kUnlocked) == 0) {
        // Until STEP-UP can be chosen, every Free-mode freeze offers its challenge next.
        store.setString(kFreeRecord, kCurrentMode, kFreeModeStepUp);
    }
}

void failStep(SaveStore& store) {
    store.setInt(kStepUpRecord, kChallengeRunning, 0);
    store.setInt(kStepUpRecord, kCurrentMode, 0);
    store.setInt64(kStepUpRecord, kGameCount, 0);
    if (store.getString(kFreeRecord, kCurrentMode) == kFreeModeStepUp) {
        store.setInt(kSettingsRecord, kGameMode, catalog::kFreeMode);
        store.setString(kFreeRecord, kCurrentMode, kFreeModeNormal);
    }
}

}  // namespace playrules
