#include "engine/backend/sdl/Runtime.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/backend/sdl/HeadlessRunner.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/TraceFile.h"
#include "engine/backend/sdl/WindowRunner.h"
#include "engine/io/FileUtils.h"
#include "engine/testing/Script.h"

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

std::string executablePath(const char* argv0) {
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.string();
    return fs::absolute(argv0 ? argv0 : "", ec).string();
}

// SDL falls back to its "offscreen" and "dummy" drivers when there is no display; a window on
// them is invisible, so they count as no display.
bool openDisplay() {
    // Without a Wayland session, asking for one only prints libwayland's complaint.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!wayland || !*wayland) && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy" || SDL_GetNumVideoDisplays() < 1) {
        SDL_SetError("no window system; the video driver is '%s'", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string findAssetsNextTo(const std::string& exePath, const std::string& program) {
    std::error_code ec;
    fs::path dir = fs::path(exePath).parent_path();
    const fs::path candidates[] = {
        dir.parent_path() / "assets",                      // <build>/game/<program>
        dir.parent_path() / "share" / program / "assets",  // <prefix>/bin/<program>
        dir / "assets",                                    // beside the program
    };
    for (const auto& c : candidates)
        if (fs::is_directory(c, ec))
            return fs::weakly_canonical(c, ec).string();
    return {};
}

int runDesktop(int argc, char** argv, const RuntimeSetup& setup) {
    setAppSetup(setup.app);
    const char* program = setup.app.program.c_str();

    RuntimeOptions options;
    std::string error;
    if (!parseRuntimeOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n\n%s", program, error.c_str(), runtimeUsage(setup).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(runtimeUsage(setup).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program, MK_VERSION);
        return 0;
    }
    auto makeApplication = setup.makeApplication;
    if (options.demo) {
        if (!setup.makeDemoApplication) {
            std::fprintf(stderr, "%s: --demo is not available in this build\n", program);
            return 2;
        }
        makeApplication = setup.makeDemoApplication;
    }
    if (options.headless && options.scriptFile.empty()) {
        std::fprintf(stderr,
                     "%s: --headless needs --script FILE (a script of 'quit' just starts "
                     "and ends the game)\n",
                     program);
        return 2;
    }

    // The script is read whole before anything starts, so a typo costs no run.
    std::optional<Script> script;
    if (!options.scriptFile.empty()) {
        script = loadScript(options.scriptFile, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    auto& files = FileUtils::getInstance();
    std::string assets = options.assetsDir.empty()
                             ? findAssetsNextTo(executablePath(argv[0]), setup.app.program)
                             : options.assetsDir;
    std::error_code ec;
    if (assets.empty() || !fs::is_directory(assets, ec))
        std::fprintf(stderr, "%s: no asset folder found%s%s; pictures and sounds will be missing\n",
                     program, assets.empty() ? "" : " at ", assets.c_str());
    files.setResourceRoot(assets);
    if (!options.dataDir.empty())
        files.setWritablePath(options.dataDir);

    TraceFile traceFile;
    if (!options.traceFile.empty() && !traceFile.open(options.traceFile)) {
        std::fprintf(stderr, "%s: cannot write the trace file '%s'\n", program,
                     options.traceFile.c_str());
        return 1;
    }

    int status = 0;
    if (options.headless) {
        // No window and no audio device: only the software surfaces are needed.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_Init(0);
        installMediaServices();
        HeadlessRunner headless(options, makeApplication, std::move(*script));
        status = runToEnd(headless);
    } else {
        if (!openDisplay()) {
            std::fprintf(stderr,
                         "%s: no display to open a window on (%s).\n"
                         "Without a display, run it headless with a script, for example:\n"
                         "  %s --headless --script FILE\n"
                         "(see %s --help for the script lines)\n",
                         program, SDL_GetError(), program, program);
            SDL_Quit();
            return 1;
        }
        installMediaServices();
        WindowRunner window(options, makeApplication, std::move(script));
        status = runToEnd(window);
    }
    clearFontCache();
    SDL_Quit();
    return status;
}

}  // namespace mk::sdl
