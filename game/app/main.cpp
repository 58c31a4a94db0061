// The desktop program: everything but the choice of the application object lives in the
// engine's SDL runtime.
#include <memory>

#include "engine/backend/sdl/Runtime.h"
#include "game/app/DemoScene.h"

int main(int argc, char** argv) {
    mk::sdl::RuntimeSetup setup;
    setup.makeApplication = [] { return std::make_unique<DemoApplication>(); };
    return mk::sdl::runDesktop(argc, argv, setup);
}
