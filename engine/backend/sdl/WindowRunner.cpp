#include "engine/backend/sdl/WindowRunner.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/OpenLink.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/ScriptHooks.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/base/AppSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Seams.h"

namespace mk::sdl {

namespace {

// The smallest window keeps the frame's shape at this height, so every control stays usable.
constexpr int kMinimumHeight = 160;

// The largest window of the headless frame's shape that fits the usable area of the display
// (leaving room for the title bar), unless the command line gave a size.
void initialWindowSize(const RuntimeOptions& options, int& w, int& h) {
    if (options.width > 0) {
        w = options.width;
        h = options.height;
        return;
    }
    const Size frame = appSetup().frameSize;
    const int frameW = std::max(1, static_cast<int>(frame.width));
    const int frameH = std::max(1, static_cast<int>(frame.height));
    SDL_Rect usable{0, 0, frameW, frameH};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0)
        usable = {0, 0, frameW, frameH};
    h = static_cast<int>(usable.h * 0.94);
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

}  // namespace

WindowRunner::WindowRunner(const RuntimeOptions& options,
                           std::function<std::unique_ptr<Application>()> makeApplication,
                           std::optional<Script> script)
    : options_(options), makeApplication_(std::move(makeApplication)), script_(std::move(script)) {}

WindowRunner::~WindowRunner() {
    input_.reset();
    renderer_.reset();
    if (window_)
        SDL_DestroyWindow(window_);
}

void WindowRunner::updateFrameSize() {
    int w = 0, h = 0;
    renderer_->outputSize(w, h);
    if (w > 0 && h > 0)
        Director::getInstance()->setFrameSize(w, h);
}

bool WindowRunner::start() {
    const char* program = appSetup().program.c_str();
    // Mouse and touch each arrive once, as themselves.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    int w = 0, h = 0;
    initialWindowSize(options_, w, h);
    window_ =
        SDL_CreateWindow(appSetup().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program, SDL_GetError());
        return false;
    }
    int minW = 0, minH = 0;
    minimumWindowSize(minW, minH);
    SDL_SetWindowMinimumSize(window_, minW, minH);
    renderer_ = SdlRenderer::createForWindow(window_, true, false);
    if (!renderer_) {
        std::fprintf(stderr, "%s: cannot draw into the window: %s\n", program, SDL_GetError());
        return false;
    }
    AudioEngine::setBackendFactory(makeSdlAudioBackend);
    Application::setOpenUrlHandler(openLinkWithDesktop);

    // A script drives the window through the harness's input and lookup, in real time; the
    // harness is set up before the frame size so the window's size wins.
    if (script_) {
        HarnessOptions ho;
        ho.seed = options_.seed.value_or(1);
        ho.utcCalendar = false;
        harness_.emplace(ho);
    } else if (options_.seed) {
        useSeededSeams(*options_.seed, seams().unixSeconds(), false);
    }
    Director* director = Director::getInstance();
    director->setRenderer(renderer_.get());
    updateFrameSize();

    app_ = makeApplication_ ? makeApplication_() : nullptr;
    bool launched =
        app_ && (harness_ ? harness_->launch(*app_) : app_->applicationDidFinishLaunching());
    if (!launched) {
        std::fprintf(stderr, "%s: the application did not start\n", program);
        return false;
    }
    started_ = true;
    lifecycle_.emplace(*app_);
    SdlInput::WindowHandlers handlers;
    handlers.closed = [this] { closing_ = true; };
    handlers.resized = [this] { updateFrameSize(); };
    handlers.background = [this] { lifecycle_->enterBackground(); };
    handlers.foreground = [this] { lifecycle_->enterForeground(); };
    input_.emplace(window_, std::move(handlers));
    if (script_) {
        auto capture = [this] {
            int pw = 0, ph = 0;
            renderer_->outputSize(pw, ph);
            SoftwareRenderer shot(pw, ph);
            return captureWith(shot);
        };
        runner_.emplace(std::move(*script_), *harness_, scriptHooks(*lifecycle_, capture),
                        director->getAnimationInterval());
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
    if (closing_)
        return false;
    if (runner_ && !runner_->beforeFrame()) {
        if (runner_->failed()) {
            std::fprintf(stderr, "%s\n", runner_->error().c_str());
            status_ = 1;
        }
        if (runner_->failed() || runner_->quitRequested())
            return false;
        runner_.reset();  // the script ended: the player carries on
    }
    Uint64 now = SDL_GetPerformanceCounter();
    // A long stall (a dragged window, a debugger) must not fast-forward the game.
    double dt = std::min(0.25, static_cast<double>(now - last_) / frequency_);
    last_ = now;
    if (seeded_)
        advanceSeededClock(dt);
    director->mainLoop(static_cast<float>(dt));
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
    lifecycle_->endApplication();
    runner_.reset();
    input_.reset();
    harness_.reset();
    lifecycle_.reset();
    app_.reset();
    return status_;
}

}  // namespace mk::sdl
