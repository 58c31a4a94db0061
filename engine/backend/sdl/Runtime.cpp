// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/Runtime.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
// The JavaScript inside EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif
#include <stdlib.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/backend/sdl/DataFolderLock.h"
#include "engine/backend/sdl/EndingSignals.h"
#include "engine/backend/sdl/HeadlessRunner.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/TraceFile.h"
#include "engine/backend/sdl/WindowRunner.h"
#include "engine/io/DecodedPictureStore.h"
#include "engine/io/FileUtils.h"
#include "engine/io/OutputPaths.h"
#include "engine/io/TextureCache.h"
#include "engine/testing/Script.h"

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

// A game's big blocks are pictures: decoded on worker threads, copied by the renderer, then
// freed. Left to itself the allocator keeps freed pictures in one pool per thread that ever
// allocated (the decoding workers' and the GL driver's threads among them) and, once it has
// freed one big block, serves later ones from those pools too, where what is freed between
// live pictures stays in the process. Two pools, and big blocks mapped on their own and
// returned when freed, keep the process at about what it holds.
void keepHeapClose() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Some slack at the top of the heap, so that a frame's passing blocks do not give memory
    // back and ask for it again every frame.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

std::string executablePath(const char* argv0) {
    std::error_code ec;
#if defined(__EMSCRIPTEN__)
    // Under node the program is the script node runs, which sits where the native one would.
    char script[4096] = "";
    EM_ASM({ stringToUTF8(typeof process == "object" ? process.argv[1] || "" : "", $0, $1); },
           script, static_cast<int>(sizeof script));
    if (script[0])
        return fs::absolute(script, ec).string();
#endif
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

// A data folder of its own for one replay, removed afterwards.
class ScratchFolder {
public:
    bool make(const std::string& program) {
        std::string pattern = (fs::temp_directory_path() / (program + "-replay-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            return false;
        path_ = pattern + "/";
        return true;
    }
    const std::string& path() const { return path_; }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }

private:
    std::string path_;
};

}  // namespace

namespace {

std::vector<fs::path> assetCandidates(const std::string& exePath, const std::string& program) {
    fs::path dir = fs::path(exePath).parent_path();
    return {
        dir.parent_path() / "assets",                      // <build>/game/<program>
        dir.parent_path() / "share" / program / "assets",  // <prefix>/bin/<program>
        dir / "assets",                                    // beside the program
    };
}

// An asset tree holds at least its pictures or its data; a folder with neither is the wrong
// one (or an empty one), and the player should hear where the game looked.
bool holdsAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "img", ec) || fs::is_directory(dir / "data", ec);
}

// One line when the asset tree is missing or empty, saying where the game looked.
void reportMissingAssets(const std::string& given, const std::string& chosen,
                         const std::string& exePath) {
    const char* program = appSetup().program.c_str();
    std::error_code ec;
    const char* consequence = "; pictures and sounds will be missing";
    if (!given.empty() && !fs::is_directory(given, ec)) {
        std::fprintf(stderr, "%s: the assets were not found: %s is not a folder%s\n", program,
                     given.c_str(), consequence);
    } else if (!chosen.empty() && !holdsAssets(chosen)) {
        std::fprintf(stderr,
                     "%s: the assets were not found in %s (it holds no img or data folder)%s\n",
                     program, fs::absolute(chosen, ec).lexically_normal().c_str(), consequence);
    } else if (chosen.empty()) {
        std::string looked;
        for (const auto& c : assetCandidates(exePath, appSetup().program))
            looked += (looked.empty() ? "" : ", ") + c.lexically_normal().string();
        std::fprintf(stderr,
                     "%s: the assets were not found; looked in %s (or give --assets DIR)%s\n",
                     program, looked.c_str(), consequence);
    }
}

}  // namespace

std::string findAssetsNextTo(const std::string& exePath, const std::string& program) {
    std::error_code ec;
    for (const auto& c : assetCandidates(exePath, program))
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
    // A report that could not be written (a full device, a closed pipe) is no success.
    auto reported = [program] {
        if (std::fflush(stdout) == 0 && !std::ferror(stdout))
            return 0;
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                     std::strerror(errno ? errno : EIO));
        return 1;
    };
    if (options.help) {
        std::fputs(runtimeUsage(setup).c_str(), stdout);
        return reported();
    }
    if (options.version) {
        std::printf("%s %s\n", program, MK_VERSION);
        return reported();
    }
    keepHeapClose();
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

    if (!options.recordFile.empty()) {
        if (!setup.session.summarize) {
            std::fprintf(stderr, "%s: --record is not available in this build\n", program);
            return 2;
        }
        std::error_code same;
        if (options.recordFile == options.scriptFile ||
            fs::equivalent(options.recordFile, options.scriptFile, same)) {
            std::fprintf(stderr, "%s: --record would write over the script it runs\n", program);
            return 2;
        }
    }

    auto& files = FileUtils::getInstance();
    const std::string exePath = executablePath(argv[0]);
    std::string assets = options.assetsDir.empty() ? findAssetsNextTo(exePath, setup.app.program)
                                                   : options.assetsDir;
    reportMissingAssets(options.assetsDir, assets, exePath);
    files.setResourceRoot(assets);
    // Pictures decoded once are kept decoded in the player's cache folder (never in the asset
    // folder: an installed one is read-only, and a build's is what its tests check). A headless
    // or scripted run (tests, benchmarks) keeps to the folders it is given.
    if (!options.pictureCache.empty()) {
        DecodedPictureStore::setFolder(options.pictureCache);
    } else if (!options.headless && options.scriptFile.empty()) {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        std::string cache;
        if (xdg && *xdg == '/')
            cache = xdg;
        else if (home && *home == '/')
            cache = std::string(home) + "/.cache";
        if (!cache.empty())
            DecodedPictureStore::setFolder(cache + "/" + setup.app.dataFolder + "/pictures");
    }
    if (!options.dataDir.empty())
        files.setWritablePath(options.dataDir);
    // A recording brings the data folder it started from. Without --data-dir it is replayed in
    // a scratch folder, so that replaying never touches the player's own save.
    ScratchFolder scratch;
    if (script && !script->files.empty()) {
        if (options.dataDir.empty()) {
            if (!scratch.make(setup.app.program)) {
                std::fprintf(stderr, "%s: cannot make a scratch data folder for the replay\n",
                             program);
                return 1;
            }
            files.setWritablePath(scratch.path());
            std::fprintf(stderr, "%s: replaying in the scratch data folder %s\n", program,
                         scratch.path().c_str());
        }
    }
    DataFolderLock dataLock;
    if (!dataLock.acquire(files.getWritablePath())) {
        const std::string folder = files.getWritablePath();
        std::fprintf(stderr,
                     "%s: another %s is already using the data folder %s; close it first, or "
                     "give this one a folder of its own with --data-dir DIR\n",
                     program, program, folder.c_str());
        // Started from a desktop icon nobody reads standard error, and a window that never
        // opens looks like a crash: say it where the player looks, in short lines, as a box
        // does not wrap them. Without a display this fails at once and the line above stays.
        if (!options.headless) {
            const std::string box = "Another copy of " + setup.app.title +
                                    " is already using the data folder\n" + folder +
                                    "\n\nClose it first, or start this one with\n"
                                    "--data-dir DIR to give it a folder of its own.";
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, setup.app.title.c_str(),
                                     box.c_str(), nullptr);
        }
        return 1;
    }
    // No output may write over what the run reads or keeps: refused before anything is
    // written, so a slip of the command line costs nothing.
    ProtectedFiles kept;
    kept.script = options.scriptFile;
    for (const std::string& name : setup.session.files)
        kept.saveFiles.push_back(files.getWritablePath() + name);
    kept.assets = assets;
    auto refuse = [&](const std::string& where, const std::string& output) {
        const std::string hit = protectedTarget(output, kept);
        if (hit.empty())
            return false;
        std::fprintf(stderr, "%s %s would write over %s; give it another file\n", where.c_str(),
                     output.c_str(), hit.c_str());
        return true;
    };
    if ((!options.traceFile.empty() &&
         refuse(std::string(program) + ": --trace", options.traceFile)) ||
        (!options.recordFile.empty() &&
         refuse(std::string(program) + ": --record", options.recordFile)))
        return 2;
    if (script) {
        for (const ScriptCommand& cmd : script->commands) {
            if (cmd.kind != ScriptCommand::Kind::Shot && cmd.kind != ScriptCommand::Kind::Dump)
                continue;
            const std::string out = script->session ? files.getWritablePath() + cmd.text : cmd.text;
            if (refuse(script->file + ":" + std::to_string(cmd.line) + ":", out))
                return 2;
        }
    }
    if (script && !restoreSessionFiles(script->files, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }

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
        catchEndingSignals(true);
        installMediaServices();
        HeadlessRunner headless(options, makeApplication, std::move(*script), setup.session);
        status = runToEnd(headless);
    } else {
        // The first frame's pictures decode on workers while the display and the window open
        // (the media services read nothing of the display).
        installMediaServices();
        if (!options.demo)
            TextureCache::getInstance().decodeAhead(setup.firstPictures);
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
        catchEndingSignals(false);  // SDL turns SIGTERM and SIGINT into a quit
        WindowRunner window(options, makeApplication, std::move(script), setup.session);
        status = runToEnd(window);
        if (const auto& again = window.restartArguments()) {
            // The app has ended and saved; the recorded session starts at a fresh launch.
            clearFontCache();
            SDL_Quit();
            std::vector<std::string> args = *again;
            args.insert(args.begin(), argv[0]);
            std::vector<char*> raw;
            for (std::string& a : args) raw.push_back(a.data());
            raw.push_back(nullptr);
            const std::string self = executablePath(argv[0]);
            execv(self.c_str(), raw.data());
            std::fprintf(stderr, "%s: cannot start again to record: %s\n", program,
                         std::strerror(errno));
            return 1;
        }
    }
    clearFontCache();
    // Progress that could not be kept is a failure of the run, whatever else went well; in a
    // window the player hears it where they look, not only on standard error.
    if (std::string unsaved = files.unsavedProgressWarning(); !unsaved.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, unsaved.c_str());
        if (!options.headless) {
            const std::string box = "Your progress could not be saved.\n\n" + unsaved;
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, setup.app.title.c_str(), box.c_str(),
                                     nullptr);
        }
        if (status == 0)
            status = 1;
    }
    SDL_Quit();
    return status;
}

}  // namespace mk::sdl
