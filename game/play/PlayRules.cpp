// SPDX-License-Identifier: MIT
#include "game/play/PlayRules.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace playrules {

using namespace savekey;

namespace {

// Counters stop at the largest stored number: past it they would wrap to negative counts.
void bump(SaveStore& store, int record, const std::string& key) {
    const std::int64_t n = store.getInt64(record, key);
    if (n < std::numeric_limits<std::int64_t>::max())
        store.setInt64(record, key, n + 1);
}

// This turns false once startPlay has switched the mode to STEP-UP, although the Free record still
// says STEP-UP; failStep relies on that leftover value.
bool offeredFromFree(const SaveStore& store) {
    return store.getInt(kSettingsRecord, kGameMode) == catalog::kFreeMode &&
           store.getString(kFreeRecord, kCurrentMode) == kFreeModeStepUp;
}

}  // namespace

int startPlay(SaveStore& store) {
    // The switch comes before the mode is read below, so the rest of the start and the caller see
    // STEP-UP.
    if (offeredFromFree(store))
        store.setInt(kSettingsRecord, kGameMode, catalog::kStepUpMode);
    const int mode = store.getInt(kSettingsRecord, kGameMode);
    bump(store, kSettingsRecord, kPlaysStarted);
    // A challenge already running is resumed: the play is counted above, but not as a new
    // challenge.
    if (mode == catalog::kStepUpMode && store.getInt(kStepUpRecord, kChallengeRunning) == 0) {
        store.setInt(kStepUpRecord, kChallengeRunning, 1);
        bump(store, kStepUpRecord, kChallengeCount);
    }
    return mode;
}

// The answer depends on what recordFreeze writes (the running flag and the Free record's offer),
// so ask after it.
bool playGoesOn(const SaveStore& store) {
    const bool stepsLeft = store.getInt(kSettingsRecord, kGameMode) == catalog::kStepUpMode &&
                           store.getInt(kStepUpRecord, kChallengeRunning) == 1;
    return stepsLeft || offeredFromFree(store);
}

FreezeRecord recordFreeze(SaveStore& store, int mode, int oddsId) {
    // The mode doubles as the record number, so it must be a mode id from 0 to 18.
    bump(store, mode, kFreezeCount);

    FreezeRecord freeze{.oddsId = oddsId, .mode = mode};
    // Read before the ladder moves on, since the same key receives the next step further down.
    const int step = store.getInt(kStepUpRecord, kCurrentMode);
    if (mode == catalog::kFreeMode) {
        // Only odds ids 13 to 17 have a counter here; commoner classes and ids out of range have
        // an empty one.
        if (const std::string_view counter = catalog::oddsId(oddsId).freeCounter; !counter.empty())
            bump(store, kFreeRecord, std::string(counter));
    } else if (mode == catalog::kStepUpMode && catalog::isStep(step)) {
        bump(store, kStepUpRecord, std::string(catalog::stepClearCounter(step)));
        // The step decides the id, whatever was passed in: step 3, a 1/64 draw, gives 6.
        freeze.oddsId = catalog::stepOddsId(step);
        freeze.step = step;
    }
    // The save file's copy of what the freeze drew, which no screen reads.
    store.setInt(kSettingsRecord, kDrawnOddsId, freeze.oddsId);

    // A count of 0 means no freeze yet, so the first one sets both.
    const std::int64_t games = store.getInt64(mode, kGameCount);
    const std::int64_t shortest = store.getInt64(mode, kShortest);
    const std::int64_t longest = store.getInt64(mode, kLongest);
    // A first freeze after 300 games sets both records to 300; a second after 120 lowers only the
    // shortest.
    if (shortest == 0 || games < shortest)
        store.setInt64(mode, kShortest, games);
    if (longest == 0 || games > longest)
        store.setInt64(mode, kLongest, games);
    store.setInt64(kSettingsRecord, kDrawnGames, games);
    // The count is cleared only after it has been compared and copied.
    store.setInt64(mode, kGameCount, 0);
    freeze.games = games;

    if (mode == catalog::kStepUpMode) {
        // A stored step outside 0 to 8 leaves the ladder and the challenge as they are; the freeze
        // and its games are already recorded.
        if (!catalog::isStep(step))
            return freeze;
        const StepAfterClear after = afterStepCleared(step);
        // After step 8 the challenge stops and Free's offer is withdrawn; the step then returns to
        // 0. After step 3 it simply becomes 4.
        if (after.ladderComplete) {
            store.setInt(kStepUpRecord, kChallengeRunning, 0);
            store.setString(kFreeRecord, kCurrentMode, kFreeModeNormal);
        }
        store.setInt(kStepUpRecord, kCurrentMode, after.next);
    } else if (mode == catalog::kFreeMode && store.getInt(kStepUpRecord, kUnlocked) == 0) {
        // Until STEP-UP can be chosen, every Free-mode freeze offers its challenge next.
        store.setString(kFreeRecord, kCurrentMode, kFreeModeStepUp);
    }
    return freeze;
}

void failStep(SaveStore& store) {
    store.setInt(kStepUpRecord, kChallengeRunning, 0);
    store.setInt(kStepUpRecord, kCurrentMode, 0);
    // Games spent on the failed step must not count towards the next attempt's first step.
    store.setInt64(kStepUpRecord, kGameCount, 0);
    // The Free record still says STEP-UP only for a challenge that came from there; one chosen
    // directly keeps STEP-UP as the mode.
    if (store.getString(kFreeRecord, kCurrentMode) == kFreeModeStepUp) {
        store.setInt(kSettingsRecord, kGameMode, catalog::kFreeMode);
        store.setString(kFreeRecord, kCurrentMode, kFreeModeNormal);
    }
}

}  // namespace playrules
