// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/WebRunner.h"

// The JavaScript inside EM_ASM names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/OpenLink.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/base/AppSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Seams.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

namespace mk::sdl {

namespace {

// Where the page puts things: the packed asset tree, and the folder kept in IndexedDB.
constexpr const char* kAssetsRoot = "/assets";
constexpr const char* kDataFolder = "/data";

WebRunner* current = nullptr;

// A link or the share composer opens in a new tab that cannot reach back into this page.
bool openInNewTab(const std::string& url) {
    if (!isOpenableLink(url))
        return false;
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
}

// Every save that reached the data folder is written back to the browser's storage; the page
// reports a refusal (quota, private window) and the game plays on in memory.
void onTrace(const TraceEvent& e) {
    if (e.kind == "save.write") {
        auto ok = e.fields.find("ok");
        if (ok != e.fields.end() && ok->second.asBool())
            EM_ASM({
                if (Module["mkSync"])
                    Module["mkSync"]();
            });
    }
    const std::string line = traceEventToJson(e);
    EM_ASM(
        {
            if (Module["mkTrace"])
                Module["mkTrace"](UTF8ToString($0));
        },
        line.c_str());
}

Vec2 pointUnderCanvas(float cssX, float cssY) {
    const double w = EM_ASM_DOUBLE({ return Module["canvas"].clientWidth || 1; });
    const double h = EM_ASM_DOUBLE({ return Module["canvas"].clientHeight || 1; });
    return Director::getInstance()->screenToPoint(cssX, cssY, static_cast<float>(w),
                                                  static_cast<float>(h));
}

// Whether any action runs in the subtree: an entrance that has not ended.
bool moving(const Node* node) {
    if (node->getNumberOfRunningActions() > 0)
        return true;
    for (const Node* c : node->getChildren())
        if (moving(c))
            return true;
    return false;
}

Node* findNamed(Node* node, const char* name) {
    if (!node)
        return nullptr;
    // A name, or the class of an overlay that has none (as a dump shows it).
    if (node->getName() == name || node->typeName() == name)
        return node;
    for (Node* c : node->getChildren())
        if (Node* hit = findNamed(c, name))
            return hit;
    return nullptr;
}

// A still screen sleeps between frames: no animation frame is asked for until input comes (the
// page wakes the loop on any event), a sound ends, a call is queued or the next timer is due.
// Shorter waits than kShortestSleep are not worth stopping for; kLongestSleep bounds the cost of
// anything that changes the screen without saying so.
constexpr double kShortestSleep = 0.05;
constexpr double kLongestSleep = 1.0;
// A tab left in the background gets no frames; coming back must not fast-forward the game by
// more than this (or by the sleep the loop chose, which nothing happens in by construction).
constexpr double kLongestStep = 0.25;
// A frame whose own work took less than this has time to spare for one picture's copy made
// ahead (TextureCache::prepareAhead). A full-screen picture's takes about 15 ms on a phone's CPU
// (chromium throttled 4x), which the freeze would otherwise spend in its own frames.
constexpr double kSpareFrameMs = 3.0;

// The page fetches most pictures and sounds after the first frame and lists them here (a path
// below the asset root, a tab, the picture's width and height a line); it calls mk_web_arrived
// as each pack lands.
void expectLaterFiles() {
    std::ifstream in(std::string(kAssetsRoot) + "/.arriving");
    std::vector<std::pair<std::string, FileUtils::ArrivingFile>> later;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path;
        FileUtils::ArrivingFile file;
        if (std::getline(fields, path, '\t') && fields >> file.width >> file.height)
            later.emplace_back(path, file);
    }
    FileUtils::getInstance().expectFiles(later);
}

void frameCallback(void* arg) {
    auto* runner = static_cast<WebRunner*>(arg);
    if (!runner->frame()) {
        emscripten_cancel_main_loop();
        runner->finish();
        EM_ASM({
            if (Module["mkEnded"])
                Module["mkEnded"]();
        });
    }
}

}  // namespace

WebRunner::WebRunner(std::function<std::unique_ptr<Application>()> makeApplication,
                     std::optional<std::uint64_t> seed)
    : makeApplication_(std::move(makeApplication)), seed_(seed) {}

WebRunner::~WebRunner() {
    if (current == this)
        current = nullptr;
    Director::getInstance()->setWakeHandler({});
    AudioEngine::setWakeHandler({});
    if (traceSink_ >= 0)
        removeTraceSink(traceSink_);
    input_.reset();
    renderer_.reset();
    if (window_)
        SDL_DestroyWindow(window_);
}

void WebRunner::updateFrameSize() {
    int w = 0, h = 0;
    renderer_->outputSize(w, h);
    if (w > 0 && h > 0)
        Director::getInstance()->setFrameSize(w, h);
}

namespace {

std::vector<std::string> browserLanguages() {
    char list[512] = {};
    EM_ASM(
        {
            const tags = navigator.languages && navigator.languages.length
                             ? navigator.languages
                             : [navigator.language || ""];
            stringToUTF8(tags.join(","), $0, $1);
        },
        list, sizeof list);
    std::vector<std::string> out;
    std::string all(list);
    std::size_t from = 0;
    while (from < all.size()) {
        const std::size_t to = std::min(all.find(',', from), all.size());
        if (to > from)
            out.push_back(all.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

}  // namespace

bool WebRunner::start() {
    const char* program = appSetup().program.c_str();
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The canvas fills the page; a resizable window follows the page's size, and high DPI makes
    // its pixels the screen's own.
    const int w = std::max(1, EM_ASM_INT({ return window.innerWidth; }));
    const int h = std::max(1, EM_ASM_INT({ return window.innerHeight; }));
    window_ = SDL_CreateWindow(appSetup().title.c_str(), 0, 0, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "%s: cannot use the canvas: %s\n", program, SDL_GetError());
        return false;
    }
    renderer_ = SdlRenderer::createForWindow(window_, true, false);
    if (!renderer_) {
        std::fprintf(stderr, "%s: cannot draw into the canvas: %s\n", program, SDL_GetError());
        return false;
    }
    AudioEngine::setBackendFactory(makeSdlAudioBackend);
    Application::setOpenUrlHandler(openInNewTab);
    // The page's own words (loading, notes) are marked apart; the document speaks the game's.
    Application::setLanguageHandler([](const std::string& tag) {
        EM_ASM({ document.documentElement.lang = UTF8ToString($0); }, tag.c_str());
    });
    Application::setKeepScreenOnHandler([](bool on) {
        EM_ASM(
            {
                if (Module["mkKeepScreenOn"])
                    Module["mkKeepScreenOn"]($0 != 0);
            },
            on ? 1 : 0);
    });
    traceSink_ = addTraceSink(onTrace);
    if (seed_)
        useSeededSeams(*seed_, seams().unixSeconds(), false);
    // The browser is the system here, seeded or not: its languages and its motion setting.
    seams().preferredLanguages = browserLanguages;
    seams().prefersReducedMotion = [] {
        return EM_ASM_INT({
                   return window.matchMedia &&
                                  window.matchMedia("(prefers-reduced-motion: reduce)").matches
                              ? 1
                              : 0;
               }) != 0;
    };

    Director* director = Director::getInstance();
    director->setRenderer(renderer_.get());
    updateFrameSize();
    app_ = makeApplication_ ? makeApplication_() : nullptr;
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "%s: the application did not start\n", program);
        return false;
    }
    started_ = true;
    lifecycle_.emplace(*app_);
    SdlInput::WindowHandlers handlers;
    handlers.closed = [] {};
    handlers.resized = [this] { updateFrameSize(); };
    // The page's visibility is the lifecycle (told at once, by pageHidden and pageShown); the
    // canvas losing the keyboard's focus is no trip to the background.
    handlers.background = [] {};
    handlers.foreground = [] {};
    input_.emplace(window_, std::move(handlers));
    last_ = emscripten_get_now();
    current = this;
    // Whatever arrives between frames ends a sleep: the page has no other threads, so these run
    // on the main thread (in the audio callback, a page callback).
    Director::getInstance()->setWakeHandler([this] { wake(); });
    AudioEngine::setWakeHandler([this] { wake(); });
    return true;
}

bool WebRunner::frame() {
    Director* director = Director::getInstance();
    if (director->isEnding())
        return false;
    const double now = emscripten_get_now();
    double dt = std::min(longestStep_, (now - last_) / 1000.0);
    longestStep_ = kLongestStep;
    last_ = now;
    if (slept_) {
        slept_ = false;
        // The time slept passes before the input that ended the sleep: nothing was due in it
        // but what woke the loop, and a finger that just came down must not count as held for
        // the whole sleep (a long press instead of a tap or a swipe).
        if (seed_)
            advanceSeededClock(dt);
        director->mainLoop(static_cast<float>(dt));
        if (director->isEnding())
            return false;
        dt = 0;
    }
    input_->pollEvents();
    if (seed_)
        advanceSeededClock(dt);
    director->mainLoop(static_cast<float>(dt));
    auto& cache = TextureCache::getInstance();
    prepared_ = cache.preparesPending() > 0 && emscripten_get_now() - now < kSpareFrameMs &&
                cache.prepareNext(*renderer_);
    const double spent = emscripten_get_now() - now;
    EM_ASM(
        {
            if (Module["mkFrame"])
                Module["mkFrame"]($0);
        },
        spent);
    if (director->isEnding())
        return false;
    sleepIfStill();
    return true;
}

void WebRunner::sleepIfStill() {
    const double wait = Director::getInstance()->secondsUntilWork();
    // Pads are read frame by frame; with one plugged in the loop stays awake. So it does while
    // pictures are being prepared ahead, one a frame, until none is left that can be.
    if (wait < kShortestSleep || SDL_NumJoysticks() > 0 || prepared_)
        return;
    const double ms = std::min(wait, kLongestSleep) * 1000.0;
    const bool page = EM_ASM_INT({ return Module["mkSleep"] ? 1 : 0; });
    if (!page)
        return;
    asleep_ = true;
    restSilentAudio();
    // The frame that ends the sleep carries the time slept, so a due timer fires in it.
    longestStep_ = std::max(kLongestStep, ms / 1000.0 + kLongestStep);
    emscripten_pause_main_loop();
    EM_ASM({ Module["mkSleep"]($0); }, ms);
}

void WebRunner::wake() {
    if (!asleep_)
        return;
    asleep_ = false;
    slept_ = true;
    emscripten_resume_main_loop();
}

int WebRunner::finish() {
    if (!started_)
        return 1;
    started_ = false;
    current = nullptr;
    lifecycle_->endApplication();
    input_.reset();
    lifecycle_.reset();
    app_.reset();
    return 0;
}

void WebRunner::pageHidden() {
    if (lifecycle_)
        lifecycle_->enterBackground();
}

void WebRunner::pageShown() {
    if (!lifecycle_)
        return;
    lifecycle_->enterForeground();
    last_ = emscripten_get_now();
}

void WebRunner::backKey() {
    if (!lifecycle_)
        return;
    Director::getInstance()->keyPressed(KeyCode::Back);
    Director::getInstance()->keyReleased(KeyCode::Back);
}

int vibrateWeb(int milliseconds) {
    return EM_ASM_INT(
        {
            try {
                return navigator.vibrate && navigator.vibrate($0) ? 1 : 0;
            } catch (e) {
                return 0;
            }
        },
        milliseconds);
}

void setPageLanguage(const std::string& code) {
    EM_ASM(
        {
            if (Module["mkLanguage"])
                Module["mkLanguage"](UTF8ToString($0));
        },
        code.c_str());
}

void sayOnPage(const std::string& text) {
    EM_ASM(
        {
            if (Module["mkSay"])
                Module["mkSay"](UTF8ToString($0));
        },
        text.c_str());
}

void runWeb(int argc, char** argv, std::function<std::unique_ptr<Application>()> makeApplication) {
    std::optional<std::uint64_t> seed;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);

    auto& files = FileUtils::getInstance();
    files.setResourceRoot(kAssetsRoot);
    files.setWritablePath(kDataFolder);
    expectLaterFiles();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "%s: %s\n", appSetup().program.c_str(), SDL_GetError());
        return;
    }
    installMediaServices();
    // Lives as long as the page: the browser calls back into it after main has returned.
    auto* runner = new WebRunner(std::move(makeApplication), seed);
    if (!runner->start()) {
        runner->finish();
        EM_ASM({
            if (Module["onAbort"])
                Module["onAbort"]("the game did not start");
        });
        return;
    }
    emscripten_set_main_loop_arg(frameCallback, runner, 0, 1);
}

}  // namespace mk::sdl

// Called by the page (page.js) as the browser reports them.
extern "C" {
EMSCRIPTEN_KEEPALIVE void mk_web_background() {
    if (mk::sdl::current)
        mk::sdl::current->pageHidden();
}
EMSCRIPTEN_KEEPALIVE void mk_web_foreground() {
    if (mk::sdl::current) {
        mk::sdl::current->pageShown();
        mk::sdl::current->wake();
    }
}
EMSCRIPTEN_KEEPALIVE void mk_web_back() {
    if (mk::sdl::current) {
        mk::sdl::current->backKey();
        mk::sdl::current->wake();
    }
}
// Input, a timer or the page itself: the sleeping loop runs again from the next frame.
EMSCRIPTEN_KEEPALIVE void mk_web_wake() {
    if (mk::sdl::current)
        mk::sdl::current->wake();
}
// A pack of pictures and sounds has landed in the asset folder.
EMSCRIPTEN_KEEPALIVE void mk_web_arrived() {
    mk::FileUtils::getInstance().checkArrivals();
    // A screen waiting for these files may have let the loop sleep.
    if (mk::sdl::current)
        mk::sdl::current->wake();
}
// The running screen waits for a picture still being fetched (the page says so).
EMSCRIPTEN_KEEPALIVE int mk_web_waiting() {
    return mk::Director::getInstance()->isWaitingForPictures() ? 1 : 0;
}
// The game's point under a spot of the canvas (CSS pixels from its top left), as the input
// sees it; the browser test and automation invert it to touch a point of the game.
EMSCRIPTEN_KEEPALIVE float mk_web_point_x(float cssX, float cssY) {
    return mk::sdl::pointUnderCanvas(cssX, cssY).x;
}
EMSCRIPTEN_KEEPALIVE float mk_web_point_y(float cssX, float cssY) {
    return mk::sdl::pointUnderCanvas(cssX, cssY).y;
}
// The centre, in the game's points, of the first node of that name (or class) in the running
// scene (as a script's tapnode finds it); false when there is none.
EMSCRIPTEN_KEEPALIVE int mk_web_find(const char* name, float* x, float* y) {
    mk::Node* node = mk::sdl::findNamed(mk::Director::getInstance()->getRunningScene(), name);
    if (!node)
        return 0;
    const mk::Vec2 c = mk::Harness::centreOf(node);
    *x = c.x;
    *y = c.y;
    return 1;
}
// 1 when that node is there and nothing in it moves any more (its entrance has ended, so its
// buttons take a tap), 0 otherwise.
EMSCRIPTEN_KEEPALIVE int mk_web_settled(const char* name) {
    mk::Node* node = mk::sdl::findNamed(mk::Director::getInstance()->getRunningScene(), name);
    return node && !mk::sdl::moving(node) ? 1 : 0;
}
}
