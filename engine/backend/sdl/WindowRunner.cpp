// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/EndingSignals.h"
#include "engine/backend/sdl/OpenLink.h"
#include "engine/backend/sdl/PngDecoder.h"
#include "engine/backend/sdl/RendererChoice.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/ScriptHooks.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlThread.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/base/AppSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/PlatformInput.h"
#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"

namespace mk::sdl {

namespace {

// The smallest window keeps the frame's shape at this height: half the design's scale on a
// 1024-point design, where the smallest buttons are still a finger wide. Narrower shapes fit
// the whole column (the director fixes the width there), so any shape above it is usable.
constexpr int kMinimumHeight = 480;

// The largest window of the headless frame's shape that fits the usable area of the display
// (leaving room for the title bar), unless the command line gave a size. A recording's replay
// opens at the recorded size, or the largest of its shape that fits.
void initialWindowSize(const RuntimeOptions& options, const SessionHeader* session, int& w,
                       int& h) {
    if (options.width > 0) {
        w = options.width;
        h = options.height;
        return;
    }
    const Size frame = session ? Size(static_cast<float>(session->widthPixels),
                                      static_cast<float>(session->heightPixels))
                               : appSetup().frameSize;
    const int frameW = std::max(1, static_cast<int>(frame.width));
    const int frameH = std::max(1, static_cast<int>(frame.height));
    SDL_Rect usable{0, 0, frameW, frameH};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0)
        usable = {0, 0, frameW, frameH};
    h = static_cast<int>(usable.h * 0.94);
    if (session)
        h = std::min(h, frameH);
    w = h * frameW / frameH;
    if (w > usable.w) {
        w = usable.w;
        h = w * frameH / frameW;
    }
    w = std::max(w, kMinimumHeight * frameW / frameH);
    h = std::max(h, kMinimumHeight);
}

void minimumWindowSize(int& w, int& h) {
    const Size frame = appSetup().frameSize;
    h = kMinimumHeight;
    w = kMinimumHeight * std::max(1, static_cast<int>(frame.width)) /
        std::max(1, static_cast<int>(frame.height));
}

// Window managers want icons of a few dozen pixels, and X cannot carry a large one in one
// request: the picture is halved (each time averaging its pixels) down to this size at most.
constexpr int kLargestWindowIcon = 128;

// The setup's icon, looked up in the asset folder; a window without one keeps the system's.
void setWindowIcon(SDL_Window* window) {
    const std::string& icon = appSetup().icon;
    if (icon.empty())
        return;
    const std::string path = FileUtils::getInstance().fullPathForFilename(icon);
    Image image;
    std::string problem;
    if (path.empty() || !decodePng(FileUtils::getInstance().getDataFromFile(path), image, problem))
        return;
    SDL_Surface* loaded = SDL_CreateRGBSurfaceWithFormatFrom(
        image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* picture =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    while (picture && (picture->w > kLargestWindowIcon || picture->h > kLargestWindowIcon)) {
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, picture->w / 2),
                                                           std::max(1, picture->h / 2), 32,
                                                           picture->format->format);
        if (half)
            SDL_SoftStretchLinear(picture, nullptr, half, nullptr);
        SDL_FreeSurface(picture);
        picture = half;
    }
    if (picture) {
        SDL_SetWindowIcon(window, picture);
        SDL_FreeSurface(picture);
    }
}

// The window's renderer, made on a worker thread where the window system allows it (X11, whose
// client library SDL makes thread-safe): loading the GL driver and making a context is most of
// a window's start, and the game launches meanwhile. Whatever the game asks of the renderer
// while it launches (an off-screen picture) waits for it; once launched, the runner takes the
// renderer over and the director draws with it directly.
class RendererInTheMaking : public Renderer {
public:
    RendererInTheMaking(SDL_Window* window, RendererChoice choice) : choice_(choice) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::string(driver) == "x11")
            worker_.emplace("renderer", [this, window] { make(window); });
        else
            make(window);
    }
    ~RendererInTheMaking() override { join(); }

    // Null when no renderer could be made; the reason is in `error`.
    std::unique_ptr<SdlRenderer> take() {
        join();
        return std::move(made_);
    }
    const std::string& error() const { return error_; }
    // One line on what draws the window and why, once the renderer is made.
    std::string description() {
        join();
        if (!made_)
            return {};
        if (!made_->isSoftware())
            return "drawing through GL (" + (glName_.empty() ? "driver unnamed" : glName_) + ")";
        if (choice_ == RendererChoice::cpu)
            return "drawing with the CPU renderer, as asked";
        if (noDevice_)
            return "drawing with the CPU renderer: there is no GPU here (nothing in /dev/dri); "
                   "--renderer gl uses GL anyway";
        if (!glName_.empty())
            return "drawing with the CPU renderer: the GL driver (" + glName_ +
                   ") draws in software; --renderer gl uses it anyway";
        return "drawing with the CPU renderer: GL is not available here";
    }

    void beginFrame(Size visibleSize, Color4B clear) override {
        if (SdlRenderer* r = made())
            r->beginFrame(visibleSize, clear);
    }
    void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                  const AffineTransform& toWorld, Color4B color) override {
        if (SdlRenderer* r = made())
            r->drawQuad(texture, srcPixels, dest, toWorld, color);
    }
    void endFrame() override {
        if (SdlRenderer* r = made())
            r->endFrame();
    }
    Image readPixels() override {
        SdlRenderer* r = made();
        return r ? r->readPixels() : Image{};
    }
    void beginOffscreen(Size sizePoints, Color4B clear) override {
        if (SdlRenderer* r = made())
            r->beginOffscreen(sizePoints, clear);
    }
    Image endOffscreen() override {
        SdlRenderer* r = made();
        return r ? r->endOffscreen() : Image{};
    }

private:
    void make(SDL_Window* window) {
        noDevice_ = choice_ == RendererChoice::automatic && noGpuDevice();
        made_ = SdlRenderer::createForWindow(window, choice_ != RendererChoice::cpu && !noDevice_,
                                             false);
        if (made_ && !made_->isSoftware())
            glName_ = made_->glRendererName();
        // A GL that rasterises on the CPU draws the same frames at several times the cost of
        // our own renderer, which also skips what did not change.
        if (made_ && choice_ == RendererChoice::automatic && glDrawsInSoftware(glName_)) {
            made_.reset();
            made_ = SdlRenderer::createForWindow(window, false, false);
        }
        if (!made_)
            error_ = SDL_GetError();
        // The context goes to the main thread, where SDL makes it current on first use.
        if (SDL_GL_GetCurrentContext())
            SDL_GL_MakeCurrent(window, nullptr);
    }
    void join() {
        if (worker_)
            worker_->join();
    }
    SdlRenderer* made() {
        join();
        return made_.get();
    }

    RendererChoice choice_;
    std::unique_ptr<SdlRenderer> made_;
    std::string error_;
    std::string glName_;
    bool noDevice_ = false;
    std::optional<SdlThread> worker_;
};

// Draws nothing: asks each picture of a frame for its pixels, and so has the pictures decoded and
// the texts rendered that the first frame then only uploads.
class PicturesMadeReady : public Renderer {
public:
    void beginFrame(Size, Color4B) override {}
    void drawQuad(const Texture* texture, const Rect&, const Rect&, const AffineTransform&,
                  Color4B) override {
        if (texture)
            texture->image();
    }
    void endFrame() override {}
    Image readPixels() override { return {}; }
    void beginOffscreen(Size, Color4B) override {}
    Image endOffscreen() override { return {}; }
};

}  // namespace

WindowRunner::WindowRunner(const RuntimeOptions& options,
                           std::function<std::unique_ptr<Application>()> makeApplication,
                           std::optional<Script> script, const SessionServices& session)
    : options_(options),
      makeApplication_(std::move(makeApplication)),
      script_(std::move(script)),
      recording_(session) {}

WindowRunner::~WindowRunner() {
    abandonSdlAudioOpening();
    input_.reset();
    renderer_.reset();
    if (window_)
        SDL_DestroyWindow(window_);
}

void WindowRunner::updateFrameSize() {
    int w = 0, h = 0;
    renderer_->outputSize(w, h);
    if (w > 0 && h > 0)
        input::frameResized(w, h);
}

void WindowRunner::toggleRecording() {
    if (recording_.recording()) {
        // The game goes on; the recording ends here, and its replay compares here too.
        recording_.endInput(false);
        recording_.finish();
        SDL_SetWindowTitle(window_, appSetup().title.c_str());
        return;
    }
    std::vector<std::string> args;
    const std::vector<std::string>& given = options_.arguments;
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& a = given[i];
        // A new session: a fresh seed, no script, and the new recording's file.
        bool dropped = false;
        for (const char* option : {"--record", "--script", "--seed"}) {
            if (a == option) {
                ++i;
                dropped = true;
            } else if (a.rfind(std::string(option) + "=", 0) == 0) {
                dropped = true;
            }
        }
        if (!dropped)
            args.push_back(a);
    }
    // The game only ends for a recording that can be written.
    const std::string path = timeStampedRecordingPath();
    if (!std::ofstream(path, std::ios::binary | std::ios::app)) {
        std::fprintf(stderr, "%s: cannot write a recording into %s\n", appSetup().program.c_str(),
                     path.c_str());
        return;
    }
    args.push_back("--record");
    args.push_back(path);
    restart_ = std::move(args);
    closing_ = true;
}

bool WindowRunner::start() {
    const char* program = appSetup().program.c_str();
    // Mouse and touch each arrive once, as themselves.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Drawn without a GPU, frames go to an X11 window as they are (through shared memory):
    // SDL's default would bring up GL only to copy each one, which costs what it saves (other
    // window systems may have no such way, so they keep SDL's). The CPU renderer may also be
    // taken once GL turns out to draw in software, so the hint holds for every window (GL's
    // path never reads it). Hints are set here, before the worker threads read them.
    std::string rendererWarning;
    const RendererChoice choice =
        chooseRenderer(options_.renderer, std::getenv(kRendererVariable), rendererWarning);
    if (!rendererWarning.empty())
        std::fprintf(stderr, "%s: %s\n", program, rendererWarning.c_str());
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    if (videoDriver && std::string(videoDriver) == "x11" &&
        !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The sound device opens beside the window and the first frames; the first sound waits
    // for it if it must.
    beginOpeningSdlAudio();
    int w = 0, h = 0;
    initialWindowSize(options_, script_ && script_->session ? &*script_->session : nullptr, w, h);
    window_ =
        SDL_CreateWindow(appSetup().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program, SDL_GetError());
        return false;
    }
    // From here until the renderer is taken over, only the worker touches the window.
    int pixelW = 0, pixelH = 0;
    SDL_GetWindowSizeInPixels(window_, &pixelW, &pixelH);
    RendererInTheMaking making(window_, choice);
    AudioEngine::setBackendFactory(makeSdlAudioBackend);
    Application::setOpenUrlHandler(openLinkWithDesktop);

    // A script drives the window through the harness's input and lookup, paced in real time;
    // the harness is set up before the frame size so the window's size wins. A recording runs
    // the same way, seeded once from the system and with its clocks starting now.
    const bool recordNow = !options_.recordFile.empty();
    const SessionHeader* session = script_ && script_->session ? &*script_->session : nullptr;
    HarnessOptions ho;
    if (script_ || recordNow) {
        ho.seed = options_.seed.value_or(1);
        ho.utcCalendar = false;
        if (session) {
            ho.seed = session->seed;
            ho.startUnixSeconds = session->startUnixSeconds;
        } else if (recordNow) {
            ho.seed = options_.seed.value_or(systemSeed());
            ho.startUnixSeconds = seams().unixSeconds();
        }
        harness_.emplace(ho);
        fixedFrames_ = true;
    } else if (options_.seed) {
        useSeededSeams(*options_.seed, seams().unixSeconds(), false);
    }
    Director* director = Director::getInstance();
    director->setRenderer(&making);
    if (session) {
        keepScriptSize_ = true;
        director->setFrameSize(static_cast<float>(session->widthPixels),
                               static_cast<float>(session->heightPixels));
    } else {
        // What the renderer will draw: the window's drawable size.
        if (pixelW > 0 && pixelH > 0)
            input::frameResized(pixelW, pixelH);
    }
    if (script_)
        recording_.expect(*script_);
    if (recordNow) {
        SessionHeader header;
        header.seed = ho.seed;
        header.startUnixSeconds = ho.startUnixSeconds;
        header.widthPixels = static_cast<int>(director->getFrameSize().width);
        header.heightPixels = static_cast<int>(director->getFrameSize().height);
        if (!recording_.begin(options_.recordFile, header, program)) {
            director->setRenderer(nullptr);
            return false;
        }
    }

    app_ = makeApplication_ ? makeApplication_() : nullptr;
    bool launched =
        app_ && (harness_ ? harness_->launch(*app_) : app_->applicationDidFinishLaunching());
    if (launched) {
        // While the renderer is still in the making, what the first frame shows is made ready.
        PicturesMadeReady ready;
        director->setRenderer(&ready);
        director->drawScene();
    }
    const std::string drawing = making.description();
    renderer_ = making.take();
    director->setRenderer(renderer_.get());
    if (!drawing.empty())
        std::fprintf(stderr, "%s: %s\n", program, drawing.c_str());
    if (!renderer_) {
        std::fprintf(stderr, "%s: cannot draw into the window: %s\n", program,
                     making.error().c_str());
        return false;
    }
    // Set once the worker is done with the window (SDL may make it anew for GL).
    int minW = 0, minH = 0;
    minimumWindowSize(minW, minH);
    SDL_SetWindowMinimumSize(window_, minW, minH);
    if (recordNow)
        SDL_SetWindowTitle(window_, (appSetup().title + " (recording)").c_str());
    if (!keepScriptSize_)
        updateFrameSize();
    if (!launched) {
        std::fprintf(stderr, "%s: the application did not start\n", program);
        return false;
    }
    started_ = true;
    lifecycle_.emplace(*app_);
    SdlInput::WindowHandlers handlers;
    handlers.closed = [this] { closing_ = true; };
    handlers.resized = [this] {
        if (!keepScriptSize_)
            updateFrameSize();
        renderer_->presentNextFrame();
    };
    handlers.exposed = [this] { renderer_->presentNextFrame(); };
    handlers.background = [this] { lifecycle_->enterBackground(); };
    handlers.foreground = [this] { lifecycle_->enterForeground(); };
    if (recording_.canRecord())
        handlers.toggleRecording = [this] { toggleRecording(); };
    input_.emplace(window_, std::move(handlers));
    // A display that goes away takes the window with it; what was played is saved first.
    onLostDisplay([this] {
        if (lifecycle_)
            lifecycle_->enterBackground();
    });
    if (script_) {
        auto capture = [this] {
            int pw = 0, ph = 0;
            renderer_->outputSize(pw, ph);
            SoftwareRenderer shot(pw, ph);
            return captureWith(shot);
        };
        runner_.emplace(std::move(*script_), *harness_, scriptHooks(*lifecycle_, capture),
                        Harness::kFrameSeconds);
    }

    seeded_ = harness_.has_value() || options_.seed.has_value();
    frequency_ = SDL_GetPerformanceFrequency();
    last_ = SDL_GetPerformanceCounter();
    return true;
}

bool WindowRunner::frame() {
    Director* director = Director::getInstance();
    if (closing_ || director->isEnding())
        return false;
    input_->pollEvents();
    // A hang-up ends the window as closing it does: the ordinary end, which saves.
    if (const int sig = endingSignal(); sig != 0) {
        closing_ = true;
        status_ = 128 + sig;
    }
    if (closing_)
        return false;
    if (runner_ && !runner_->beforeFrame()) {
        if (runner_->failed()) {
            std::fprintf(stderr, "%s\n", runner_->error().c_str());
            status_ = 1;
        }
        // A recording that stopped while the game went on is compared where it stopped; one
        // that ended with the app, once the app has ended.
        if (!runner_->failed() && !runner_->quitRequested() && !recording_.check())
            status_ = 1;
        if (runner_->failed() || runner_->quitRequested())
            return false;
        runner_.reset();  // the script ended: the player carries on
    }
    Uint64 now = SDL_GetPerformanceCounter();
    // A long stall (a dragged window, a debugger) must not fast-forward the game.
    double dt = std::min(0.25, static_cast<double>(now - last_) / frequency_);
    last_ = now;
    if (fixedFrames_) {
        harness_->step();
    } else {
        if (seeded_)
            advanceSeededClock(dt);
        director->mainLoop(static_cast<float>(dt));
    }
    recording_.frameDone();
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        // For bench/window_start.sh: when the first frame went to the window, in milliseconds
        // of the wall clock, so that a script can tell the time from its own start.
        if (std::getenv("MK_REPORT_FIRST_FRAME"))
            std::fprintf(
                stderr, "first frame at %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count()));
        // The icon does not show in the first frame, which goes first.
        setWindowIcon(window_);
        // Game pads are welcome but not needed: without them the keyboard and mouse remain.
        // Looking for them (the device list, udev) waits until the first frame is out; pads
        // already plugged in announce themselves as added on the next one.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    return !director->isEnding();
}

void WindowRunner::waitForNextFrame() {
    double interval = std::max(0.001, Director::getInstance()->getAnimationInterval());
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - last_) / frequency_;
    if (spent < interval)
        SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    if (lifecycle_ && lifecycle_->inBackground())
        SDL_WaitEventTimeout(nullptr, 100);
}

int WindowRunner::finish() {
    if (!started_) {
        app_.reset();
        harness_.reset();
        Director::getInstance()->setRenderer(nullptr);
        return 1;
    }
    recording_.endInput(true);
    lifecycle_->endApplication();
    if (!recording_.finish() || !recording_.check())
        status_ = 1;
    runner_.reset();
    input_.reset();
    harness_.reset();
    lifecycle_.reset();
    app_.reset();
    return status_;
}

}  // namespace mk::sdl
