// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "game/savedata/ModeCatalog.h"

// The catalogue's counter keys, as the store's accessors take them.

// data_0's count of Free-mode freezes of the rare class with this odds id (13 to 17).
inline std::string freeCounterKey(int oddsId) {
    return std::string(catalog::oddsId(oddsId).freeCounter);
}
// data_18's count of clears of one STEP-UP step (0 is the first, 1/512).
inline std::string stepClearKey(int step) {
    return std::string(catalog::stepClearCounter(step));
}
// data_18's count of whole ladders climbed (the last step's clears).
inline std::string ladderClearKey() {
    return std::string(catalog::ladderClearCounter());
}
