// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/GamePad.h"
#include "engine/core/KeyCode.h"

namespace mk::sdl {

// The game pads open in this program, by SDL's joystick instance id: the window's input opens
// a pad when it is plugged in (SDL reports the ones present at start the same way) and closes
// it when it is unplugged; rumble reaches every pad open at the time. Headless runs open none.

// Opens the pad at `deviceIndex` unless it is no game controller or is open already.
void openGamePad(int deviceIndex);
void closeGamePad(std::int32_t instanceId);
void closeAllGamePads();

// What a pad's controls are to the app is kept in the engine core (mk::PadKeys), where a test's
// virtual pad reads it too.
using mk::PadKeys;
using mk::padKeys;
using mk::setPadKeys;

// Rumbles every open pad at full strength for `milliseconds` and returns how many took it.
int rumbleControllers(int milliseconds);

}  // namespace mk::sdl
