// SPDX-License-Identifier: MIT
// The browser program: the game in a page, on the engine's web runner.
#include <memory>

#include "engine/backend/sdl/WebRunner.h"
#include "game/app/AppController.h"
#include "game/app/GameSetup.h"
#include "game/platform/Vibration.h"
#include "game/screen/GameLanguage.h"
#include "game/screen/Voice.h"

int main(int argc, char** argv) {
    mk::setAppSetup(gameAppSetup());
    mk::sdl::setPadKeys(gamePadKeys());
    Vibration::setHandler(mk::sdl::vibrateWeb);
    gamelanguage::setListener(mk::sdl::setPageLanguage);
    voice::setListener(mk::sdl::sayOnPage);
    mk::sdl::runWeb(argc, argv, [] { return std::make_unique<AppController>(); });
    return 0;
}
