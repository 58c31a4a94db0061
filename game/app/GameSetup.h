// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/backend/sdl/GamePads.h"
#include "engine/base/AppSetup.h"
#include "engine/testing/Script.h"

// Who the game is to the engine: its names, the 768 x 1024 points it is laid out in and the
// 576 x 1024 screen of a headless run (the 9:16 column of the design).
mk::AppSetup gameAppSetup();

// A pad plays as the keyboard does: the main button and the right trigger are the lever
// (Space), B and Back the back key.
mk::sdl::PadKeys gamePadKeys();

// The --help lines of the game's own options, which its main reads before the runtime does.
extern const char* const kGameOptionsUsage;
// The last --help lines: what the keys do in a window.
extern const char* const kGameControlsUsage;

// The data folder's files a recorded session starts from: the save file.
std::vector<std::string> gameSessionFiles();
// How a session stands: games and freezes over the 19 modes as the store holds them, and the
// digest of the save file as written.
mk::SessionSummary gameSessionSummary();
