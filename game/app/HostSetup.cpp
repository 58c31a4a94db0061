// SPDX-License-Identifier: MIT
// Test and benchmark programs have no main of the game's: linked into them, this installs the
// game's setup before their first test, as the desktop main does at its start.
#include "engine/base/AppSetup.h"
#include "game/app/GameSetup.h"

namespace {
const bool installed = (mk::setAppSetup(gameAppSetup()), mk::sdl::setPadKeys(gamePadKeys()), true);
}  // namespace
