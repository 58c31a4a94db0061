// SPDX-License-Identifier: MIT
#pragma once

#include "game/savedata/FreezeRecord.h"
#include "game/savedata/ModeCatalog.h"

class SaveStore;

// The bookkeeping of play on the save records, apart from any scene: what a play start, a
// freeze and a failed STEP-UP step change. The game scene calls it around its presentation;
// the odds laboratory shares the STEP-UP ladder's progression.
namespace playrules {

// Where the ladder goes after the freeze that cleared `step` (0 to 8): the next step, or back
// to the first once the last one is cleared and the whole ladder is complete.
struct StepAfterClear {
    int next;
    bool ladderComplete;
};
constexpr StepAfterClear afterStepCleared(int step) {
    return step + 1 < catalog::kStepCount ? StepAfterClear{step + 1, false}
                                          : StepAfterClear{0, true};
}

// A play begins: the STEP-UP challenge that Free mode offers becomes the mode in play, the
// start is counted, and a STEP-UP challenge not yet running starts. Returns the mode in play.
int startPlay(SaveStore& store);

// True when the play goes on after a freeze's result: a STEP-UP challenge with steps left, or
// the challenge that a freeze in Free mode has just offered.
bool playGoesOn(const SaveStore& store);

// The records of a freeze in `mode` that drew `oddsId`, before its presentation: the freeze
// count, the Free-mode class or the STEP-UP step cleared (whose odds id replaces the drawn
// one), shortest, longest and the games it took, the count started afresh, and the mode's
// progress. Returns the freeze as the screens show it.
FreezeRecord recordFreeze(SaveStore& store, int mode, int oddsId);

// A STEP-UP step ran out of games: the challenge is over and starts again from the first
// step; one offered from Free mode hands the next play back to Free mode.
void failStep(SaveStore& store);

}  // namespace playrules
