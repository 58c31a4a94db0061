// The desktop program: the game's own options are dispatched here; everything else lives in
// the engine's SDL runtime, which gets the game's setup.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/Runtime.h"
#include "engine/backend/sdl/SdlRumble.h"
#include "game/app/AppController.h"
#include "game/app/DemoScene.h"
#include "game/app/GameSetup.h"
#include "game/platform/NativeCodeLauncher.h"
#include "game/play/OddsLab.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (wantsOddsLab(args))
        return runOddsLab(args, std::cout, std::cerr);

    mk::sdl::RuntimeSetup setup;
    setup.app = gameAppSetup();
    setup.optionsUsage = kGameOptionsUsage;
    setup.controlsUsage = kGameControlsUsage;
    setup.makeApplication = [] {
        NativeCodeLauncher::setVibrateHandler(mk::sdl::rumbleControllers);
        return std::make_unique<AppController>();
    };
    setup.makeDemoApplication = [] { return std::make_unique<DemoApplication>(); };
    return mk::sdl::runDesktop(argc, argv, setup);
}
