#include "engine/backend/sdl/Runtime.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/OpenLink.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Seams.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "movrik-kota";
constexpr int kHeadlessWidth = 576, kHeadlessHeight = 1024;

std::string executablePath(const char* argv0) {
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return self.string();
    return fs::absolute(argv0 ? argv0 : "", ec).string();
}

// Writes every trace event as one JSON line; flushed per line so that a crash keeps them.
class TraceFile {
public:
    bool open(const std::string& path) {
        out_.open(path, std::ios::binary | std::ios::trunc);
        if (!out_)
            return false;
        sink_ = addTraceSink([this](const TraceEvent& e) {
            out_ << traceEventToJson(e) << '\n';
            out_.flush();
        });
        return true;
    }
    ~TraceFile() {
        if (sink_ >= 0)
            removeTraceSink(sink_);
    }

private:
    std::ofstream out_;
    int sink_ = -1;
};

std::optional<KeyCode> keyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_MENU:
            return KeyCode::Menu;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        default:
            break;
    }
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    return std::nullopt;
}

// The app's place between foreground and background, told once per change.
class Lifecycle {
public:
    explicit Lifecycle(Application& app) : app_(app) {}
    void enterBackground() {
        if (background_)
            return;
        background_ = true;
        Director::getInstance()->getEventDispatcher()->cancelAllTouches();
        app_.applicationDidEnterBackground();
    }
    void enterForeground() {
        if (!background_)
            return;
        background_ = false;
        app_.applicationWillEnterForeground();
    }
    bool inBackground() const { return background_; }

private:
    Application& app_;
    bool background_ = false;
};

// Ends the app the way a phone does: it enters the background first, so whatever it saves
// there is saved, then it ends.
void endApplication(Lifecycle& lifecycle) {
    lifecycle.enterBackground();
    Director::getInstance()->end();
}

// Headless frames are drawn only when a shot asks for one, so game time runs as fast as the
// machine allows; render textures still draw for real, since the game reads their pictures.
class OffscreenOnlyRenderer : public Renderer {
public:
    explicit OffscreenOnlyRenderer(Renderer& real) : real_(real) {}
    void beginFrame(Size, Color4B) override {}
    void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                  const AffineTransform& toWorld, Color4B color) override {
        if (depth_ > 0)
            real_.drawQuad(texture, srcPixels, dest, toWorld, color);
    }
    void endFrame() override {}
    Image readPixels() override { return depth_ > 0 ? real_.readPixels() : Image{}; }
    void beginOffscreen(Size sizePoints, Color4B clear) override {
        ++depth_;
        real_.beginOffscreen(sizePoints, clear);
    }
    Image endOffscreen() override {
        if (depth_ == 0)
            return {};
        --depth_;
        return real_.endOffscreen();
    }

private:
    Renderer& real_;
    int depth_ = 0;
};

Image captureWith(Renderer& renderer) {
    Director* director = Director::getInstance();
    Renderer* previous = director->getRenderer();
    director->setRenderer(&renderer);
    director->drawScene();
    Image image = renderer.readPixels();
    director->setRenderer(previous);
    return image;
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

int runHeadless(const RuntimeOptions& options, const RuntimeSetup& setup,
                std::optional<Script> script) {
    int width = options.width > 0 ? options.width : kHeadlessWidth;
    int height = options.height > 0 ? options.height : kHeadlessHeight;
    auto renderer = std::make_unique<SoftwareRenderer>(width, height);
    // Headless runs never start a browser; the trace still shows the link.
    Application::setOpenUrlHandler([](const std::string& url) { return isOpenableLink(url); });

    HarnessOptions harnessOptions;
    harnessOptions.widthPixels = width;
    harnessOptions.heightPixels = height;
    harnessOptions.seed = options.seed.value_or(1);
    harnessOptions.utcCalendar = false;
    int status = 0;
    {
        Harness harness(harnessOptions);
        OffscreenOnlyRenderer frames(*renderer);
        Director::getInstance()->setRenderer(&frames);
        auto app = setup.makeApplication();
        if (!app || !harness.launch(*app)) {
            std::fprintf(stderr, "%s: the application did not start\n", kProgram);
            return 1;
        }
        Lifecycle lifecycle(*app);
        ScriptRunner::Hooks hooks;
        hooks.capture = [&] { return captureWith(*renderer); };
        hooks.background = [&] { lifecycle.enterBackground(); };
        hooks.foreground = [&] { lifecycle.enterForeground(); };
        ScriptRunner runner(std::move(*script), harness, hooks, Harness::kFrameSeconds);
        while (runner.beforeFrame()) {
            harness.step();
            if (Director::getInstance()->isEnding())
                break;
        }
        if (runner.failed()) {
            std::fprintf(stderr, "%s\n", runner.error().c_str());
            status = 1;
        }
        endApplication(lifecycle);
        AudioEngine::end();
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->reset();
    }
    return status;
}

// Largest 9:16 window that fits the usable area of the display (leaving room for the title
// bar), unless the command line gave a size.
void initialWindowSize(const RuntimeOptions& options, int& w, int& h) {
    if (options.width > 0) {
        w = options.width;
        h = options.height;
        return;
    }
    SDL_Rect usable{0, 0, 576, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0)
        usable = {0, 0, 576, 1024};
    h = static_cast<int>(usable.h * 0.94);
    w = h * 9 / 16;
    if (w > usable.w) {
        w = usable.w;
        h = w * 16 / 9;
    }
    w = std::max(w, 90);
    h = std::max(h, 160);
}

class WindowRuntime {
public:
    WindowRuntime(const RuntimeOptions& options, const RuntimeSetup& setup)
        : options_(options), setup_(setup) {}
    ~WindowRuntime() {
        renderer_.reset();
        if (window_)
            SDL_DestroyWindow(window_);
    }

    int run(std::optional<Script> script);

private:
    void updateFrameSize();
    Vec2 toDesign(float windowX, float windowY) const;
    void handle(const SDL_Event& e, Lifecycle& lifecycle);
    int fingerId(SDL_FingerID finger);

    const RuntimeOptions& options_;
    const RuntimeSetup& setup_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool closing_ = false;
    bool mouseDown_ = false;
    bool hadFocus_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;  // 0 is the mouse
};

void WindowRuntime::updateFrameSize() {
    int w = 0, h = 0;
    renderer_->outputSize(w, h);
    if (w > 0 && h > 0)
        Director::getInstance()->setFrameSize(w, h);
}

Vec2 WindowRuntime::toDesign(float windowX, float windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Size visible = Director::getInstance()->getVisibleSize();
    return {windowX / std::max(1, ww) * visible.width,
            (1.0f - windowY / std::max(1, wh)) * visible.height};
}

int WindowRuntime::fingerId(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end())
        return it->second;
    int id = nextFinger_++;
    fingers_[finger] = id;
    return id;
}

void WindowRuntime::handle(const SDL_Event& e, Lifecycle& lifecycle) {
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT:
            closing_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // A new window may be hidden and shown again, or lose a focus it never had,
                    // while it opens: that is no trip to the background.
                    if (!hadFocus_)
                        break;
                    mouseDown_ = false;
                    lifecycle.enterBackground();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    hadFocus_ = true;
                    lifecycle.enterForeground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    lifecycle.enterForeground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateFrameSize();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            input->touchBegan(0, toDesign(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_)
                break;
            input->touchMoved(0, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            input->touchEnded(0, toDesign(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            Vec2 p = toDesign(e.tfinger.x * ww, e.tfinger.y * wh);
            int id = fingerId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                input->touchBegan(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input->touchMoved(id, p);
            } else {
                input->touchEnded(id, p);
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat)
                break;
            if (auto key = keyFor(e.key.keysym.sym))
                director->keyPressed(*key);
            break;
        case SDL_KEYUP:
            if (auto key = keyFor(e.key.keysym.sym))
                director->keyReleased(*key);
            break;
        default:
            break;
    }
}

int WindowRuntime::run(std::optional<Script> script) {
    // Mouse and touch each arrive once, as themselves.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    int w = 0, h = 0;
    initialWindowSize(options_, w, h);
    window_ = SDL_CreateWindow("Movrik KOTA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", kProgram, SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window_, 90, 160);
    renderer_ = SdlRenderer::createForWindow(window_, true, false);
    if (!renderer_) {
        std::fprintf(stderr, "%s: cannot draw into the window: %s\n", kProgram, SDL_GetError());
        return 1;
    }
    AudioEngine::setBackendFactory(makeSdlAudioBackend);
    Application::setOpenUrlHandler(openLinkWithDesktop);

    // A script drives the window through the harness's input and lookup, in real time; the
    // harness is set up before the frame size so the window's size wins.
    std::optional<Harness> harness;
    if (script) {
        HarnessOptions ho;
        ho.seed = options_.seed.value_or(1);
        ho.utcCalendar = false;
        harness.emplace(ho);
    } else if (options_.seed) {
        useSeededSeams(*options_.seed, seams().unixSeconds(), false);
    }
    Director* director = Director::getInstance();
    director->setRenderer(renderer_.get());
    updateFrameSize();

    auto app = setup_.makeApplication();
    bool launched = app && (harness ? harness->launch(*app) : app->applicationDidFinishLaunching());
    if (!launched) {
        std::fprintf(stderr, "%s: the application did not start\n", kProgram);
        return 1;
    }
    Lifecycle lifecycle(*app);
    std::optional<ScriptRunner> runner;
    if (script) {
        ScriptRunner::Hooks hooks;
        hooks.capture = [this] {
            int pw = 0, ph = 0;
            renderer_->outputSize(pw, ph);
            SoftwareRenderer shot(pw, ph);
            return captureWith(shot);
        };
        hooks.background = [&lifecycle] { lifecycle.enterBackground(); };
        hooks.foreground = [&lifecycle] { lifecycle.enterForeground(); };
        runner.emplace(std::move(*script), *harness, hooks, director->getAnimationInterval());
    }

    bool seeded = harness.has_value() || options_.seed.has_value();
    int status = 0;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!closing_ && !director->isEnding()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, lifecycle);
        if (closing_)
            break;
        if (runner && !runner->beforeFrame()) {
            if (runner->failed()) {
                std::fprintf(stderr, "%s\n", runner->error().c_str());
                status = 1;
            }
            if (runner->failed() || runner->quitRequested())
                break;
            runner.reset();  // the script ended: the player carries on
        }
        Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a debugger) must not fast-forward the game.
        double dt = std::min(0.25, static_cast<double>(now - last) / frequency);
        last = now;
        if (seeded)
            advanceSeededClock(dt);
        director->mainLoop(static_cast<float>(dt));

        double interval = std::max(0.001, director->getAnimationInterval());
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
        if (spent < interval)
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
        if (lifecycle.inBackground())
            SDL_WaitEventTimeout(nullptr, 100);
    }
    endApplication(lifecycle);
    AudioEngine::end();
    director->setRenderer(nullptr);
    director->reset();
    harness.reset();
    app.reset();
    return status;
}

}  // namespace

namespace {

std::vector<fs::path> assetCandidates(const std::string& exePath) {
    fs::path dir = fs::path(exePath).parent_path();
    return {
        dir.parent_path() / "assets",                       // <build>/game/movrik-kota
        dir.parent_path() / "share" / kProgram / "assets",  // <prefix>/bin/movrik-kota
        dir / "assets",                                     // beside the program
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
    std::error_code ec;
    const char* consequence = "; pictures and sounds will be missing";
    if (!given.empty() && !fs::is_directory(given, ec)) {
        std::fprintf(stderr, "%s: the assets were not found: %s is not a folder%s\n", kProgram,
                     given.c_str(), consequence);
    } else if (!chosen.empty() && !holdsAssets(chosen)) {
        std::fprintf(stderr,
                     "%s: the assets were not found in %s (it holds no img or data folder)%s\n",
                     kProgram, fs::absolute(chosen, ec).lexically_normal().c_str(), consequence);
    } else if (chosen.empty()) {
        std::string looked;
        for (const auto& c : assetCandidates(exePath))
            looked += (looked.empty() ? "" : ", ") + c.lexically_normal().string();
        std::fprintf(stderr,
                     "%s: the assets were not found; looked in %s (or give --assets DIR)%s\n",
                     kProgram, looked.c_str(), consequence);
    }
}

}  // namespace

std::string findAssetsNextTo(const std::string& exePath) {
    std::error_code ec;
    for (const auto& c : assetCandidates(exePath))
        if (fs::is_directory(c, ec))
            return fs::weakly_canonical(c, ec).string();
    return {};
}

int runDesktop(int argc, char** argv, const RuntimeSetup& setup) {
    RuntimeOptions options;
    std::string error;
    if (!parseRuntimeOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n\n%s", kProgram, error.c_str(),
                     runtimeUsage(kProgram).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(runtimeUsage(kProgram).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, MK_VERSION);
        return 0;
    }
    if (options.simulate) {
        if (!setup.simulate) {
            std::fprintf(stderr, "%s: --simulate is not available in this build\n", kProgram);
            return 2;
        }
        return setup.simulate(options.simulateArgs);
    }
    RuntimeSetup chosen = setup;
    if (options.demo) {
        if (!setup.makeDemoApplication) {
            std::fprintf(stderr, "%s: --demo is not available in this build\n", kProgram);
            return 2;
        }
        chosen.makeApplication = setup.makeDemoApplication;
    }
    if (options.headless && options.scriptFile.empty()) {
        std::fprintf(stderr,
                     "%s: --headless needs --script FILE (a script of 'quit' just starts "
                     "and ends the game)\n",
                     kProgram);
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
    const std::string exePath = executablePath(argv[0]);
    std::string assets = options.assetsDir.empty() ? findAssetsNextTo(exePath) : options.assetsDir;
    reportMissingAssets(options.assetsDir, assets, exePath);
    files.setResourceRoot(assets);
    if (!options.dataDir.empty())
        files.setWritablePath(options.dataDir);

    TraceFile traceFile;
    if (!options.traceFile.empty() && !traceFile.open(options.traceFile)) {
        std::fprintf(stderr, "%s: cannot write the trace file '%s'\n", kProgram,
                     options.traceFile.c_str());
        return 1;
    }

    int status = 0;
    if (options.headless) {
        // No window and no audio device: only the software surfaces are needed.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_Init(0);
        installMediaServices();
        status = runHeadless(options, chosen, std::move(script));
    } else {
        if (!openDisplay()) {
            std::fprintf(stderr,
                         "%s: no display to open a window on (%s).\n"
                         "Without a display, run it headless with a script, for example:\n"
                         "  %s --headless --script FILE\n"
                         "(see %s --help for the script lines)\n",
                         kProgram, SDL_GetError(), kProgram, kProgram);
            SDL_Quit();
            return 1;
        }
        installMediaServices();
        WindowRuntime window(options, chosen);
        status = window.run(std::move(script));
    }
    clearFontCache();
    SDL_Quit();
    if (std::string unsaved = files.unsavedProgressWarning(); !unsaved.empty())
        std::fprintf(stderr, "%s: %s\n", kProgram, unsaved.c_str());
    return status;
}

}  // namespace mk::sdl
