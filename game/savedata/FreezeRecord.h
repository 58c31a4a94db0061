// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// What a freeze was, as its bookkeeping recorded it: the presentation and the result show it.
// It travels from the play's rules to the screens as a value; the save file keeps a copy of the
// odds id and the games (data_19) only because its format has always carried them.
struct FreezeRecord {
    int oddsId = 0;          // 1 to 17 (the STEP-UP step's odds id for a cleared step)
    std::int64_t games = 0;  // games the freeze took, the one that drew it included
    int mode = 0;            // the mode in play
    int step = 0;            // the STEP-UP step it cleared (0 elsewhere)
};
