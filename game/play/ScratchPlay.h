// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "engine/base/Pcg32.h"

// What the odds laboratory plays on: a fast seeded generator (mk::Pcg32; the game's own source
// makes a system call per number, which would make the laboratory a thousand times slower
// without changing the odds) and the records the draw rule touches, as plain numbers.

using mk::Pcg32;

// The records the rule touches: what a fresh save would hold, never the player's save.
struct ScratchRecords {
    std::int64_t gameCount = 0, totalGames = 0;
    int mode = 0, stepIndex = 0, drawnOddsId = 0;
    bool backKey = true;
    std::int64_t addGame() {
        ++totalGames;
        return ++gameCount;
    }
    int gameMode() const { return mode; }
    int step() const { return stepIndex; }
    void hit(int id) {
        drawnOddsId = id;
        backKey = false;
    }
};
