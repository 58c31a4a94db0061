// The desktop program: everything but the choice of the application object lives in the
// engine's SDL runtime.
#include <iostream>
#include <memory>

#include "engine/backend/sdl/Runtime.h"
#include "engine/backend/sdl/SdlRumble.h"
#include "game/app/AppController.h"
#include "game/app/DemoScene.h"
#include "game/platform/NativeCodeLauncher.h"
#include "game/play/OddsLab.h"

int main(int argc, char** argv) {
    mk::sdl::RuntimeSetup setup;
    setup.makeApplication = [] {
        NativeCodeLauncher::setVibrateHandler(mk::sdl::rumbleControllers);
        return std::make_unique<AppController>();
    };
    setup.simulate = [](const std::vector<std::string>& args) {
        return runOddsLab(args, std::cout, std::cerr);
    };
    setup.makeDemoApplication = [] { return std::make_unique<DemoApplication>(); };
    return mk::sdl::runDesktop(argc, argv, setup);
}
