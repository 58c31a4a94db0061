// SPDX-License-Identifier: MIT
// The desktop program: the game's own options are dispatched here; everything else lives in
// the engine's SDL runtime, which gets the game's setup.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/GamePads.h"
#include "engine/backend/sdl/Runtime.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/io/FileUtils.h"
#include "game/app/AppController.h"
#include "game/app/DemoScene.h"
#include "game/app/GameSetup.h"
#include "game/app/OddsLabCommand.h"
#include "game/platform/Vibration.h"
#include "game/play/OddsLab.h"
#include "game/play/OddsPlot.h"
#include "game/savedata/SaveStore.h"
#include "game/scenes/SplashScene.h"

namespace {

// The value after `option` on the command line; empty when it is not given.
std::string optionValue(const std::vector<std::string>& args, const char* option) {
    auto it = std::find(args.begin(), args.end(), option);
    return it != args.end() && std::next(it) != args.end() ? *std::next(it) : std::string{};
}

// The asset folder the laboratory draws with: --assets, or the one installed with the program.
std::string labAssets(const std::vector<std::string>& args) {
    std::string assets = optionValue(args, "--assets");
    if (assets.empty())
        assets = mk::sdl::findAssetsNextTo(std::filesystem::read_symlink("/proc/self/exe").string(),
                                           mk::appSetup().program);
    return assets;
}

// The laboratory's PNG plots are drawn by the game's own renderer with the game's fonts: the
// picture is drawn at twice its size and shrunk, which smooths its lines and text.
PlotPainter plotPainter(const std::vector<std::string>& args) {
    return [assets = labAssets(args)](const Plot& plot, std::string& png) {
        mk::sdl::installMediaServices();
        auto& files = mk::FileUtils::getInstance();
        files.setResourceRoot(assets);
        files.addSearchPath("fonts");
        const int w = static_cast<int>(plot.width), h = static_cast<int>(plot.height);
        mk::sdl::SoftwareRenderer large(2 * w, 2 * h);
        large.beginFrame(mk::Size(plot.width, plot.height), plot.background);
        drawPlot(plot, large);
        large.endFrame();
        mk::Texture picture(large.readPixels(), {}, 0.5f);
        mk::sdl::SoftwareRenderer out(w, h);
        out.beginFrame(mk::Size(plot.width, plot.height), plot.background);
        out.drawQuad(&picture, mk::Rect(0, 0, 2.0f * w, 2.0f * h),
                     mk::Rect(0, 0, plot.width, plot.height), mk::AffineTransform::identity(),
                     mk::Color4B(255, 255, 255, 255));
        out.endFrame();
        const bool ok = mk::mediaServices().encodePng(out.readPixels(), png);
        mk::sdl::clearFontCache();
        return ok;
    };
}

// What a plot must not write over: the save file of the data folder the command line names
// (or the player's own) and the asset folder.
mk::ProtectedFiles labKeeps(const std::vector<std::string>& args) {
    mk::ProtectedFiles keep;
    std::string data = optionValue(args, "--data-dir");
    if (data.empty())
        data = mk::FileUtils::getInstance().writablePathFor();
    keep.saveFiles.push_back((std::filesystem::path(data) / SaveStore::kFileName).string());
    keep.assets = labAssets(args);
    return keep;
}

}  // namespace

int main(int argc, char** argv) {
    mk::setAppSetup(gameAppSetup());
    mk::sdl::setPadKeys(gamePadKeys());
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (wantsOddsLab(args))
        return runOddsLab(args, std::cout, std::cerr, plotPainter(args), labKeeps(args),
                          ::isatty(STDERR_FILENO) == 1);

    mk::sdl::RuntimeSetup setup;
    setup.app = gameAppSetup();
    setup.optionsUsage = kGameOptionsUsage;
    setup.controlsUsage = kGameControlsUsage;
    setup.makeApplication = [] {
        Vibration::setHandler(mk::sdl::rumbleControllers);
        return std::make_unique<AppController>();
    };
    setup.firstPictures = SplashScene::firstPictures();
    setup.makeDemoApplication = [] { return std::make_unique<DemoApplication>(); };
    setup.session.files = gameSessionFiles();
    setup.session.summarize = gameSessionSummary;
    return mk::sdl::runDesktop(argc, argv, setup);
}
