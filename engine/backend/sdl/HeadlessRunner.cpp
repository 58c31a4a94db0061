// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/HeadlessRunner.h"

#include <cstdio>

#include "engine/backend/sdl/EndingSignals.h"
#include "engine/backend/sdl/OpenLink.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/ScriptHooks.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/base/AppSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/TextureCache.h"

namespace mk::sdl {

// Drives an app under a script without a window. The constructor settles seed, clock and frame
// size; start() then builds the renderer, harness, app, lifecycle and script runner on them. Each
// frame() lets the script act first and then steps the harness. finish() ends the app, settles the
// recording and its comparison, and works out the exit status, also after a start() that failed
// halfway. The script is moved out in start(), so an object serves one run.
HeadlessRunner::HeadlessRunner(const RuntimeOptions& options,
                               std::function<std::unique_ptr<Application>()> makeApplication,
                               Script script, const SessionServices& session)
    : makeApplication_(std::move(makeApplication)),
      script_(std::move(script)),
      recording_(session),
      recordFile_(options.recordFile) {
    const Size frame = appSetup().frameSize;
    // A width or height of zero or less counts as not given and falls back to the app's own frame
    // size.
    harnessOptions_.widthPixels = options.width > 0 ? options.width : static_cast<int>(frame.width);
    harnessOptions_.heightPixels =
        options.height > 0 ? options.height : static_cast<int>(frame.height);
    // A recording draws from the seeded source too, seeded once from the system.
    harnessOptions_.seed =
        options.seed.value_or(recordFile_.empty() ? std::uint64_t{1} : systemSeed());
    harnessOptions_.utcCalendar = false;
    // A recorded session wins over the options, or the replay would diverge: with a width option
    // of 640 and a recorded 800, the run is 800 wide.
    if (const auto& s = script_->session) {
        harnessOptions_.seed = s->seed;
        harnessOptions_.startUnixSeconds = s->startUnixSeconds;
        harnessOptions_.widthPixels = s->widthPixels;
        harnessOptions_.heightPixels = s->heightPixels;
    }
    // Must happen here, while the script is whole: start() moves it into the runner.
    recording_.expect(*script_);
}

HeadlessRunner::~HeadlessRunner() = default;

bool HeadlessRunner::start() {
    renderer_ = std::make_unique<SoftwareRenderer>(harnessOptions_.widthPixels,
                                                   harnessOptions_.heightPixels);
    // Headless runs never start a browser; the trace still shows the link.
    Application::setOpenUrlHandler([](const std::string& url) { return isOpenableLink(url); });

    harness_.emplace(harnessOptions_);
    if (!recordFile_.empty()) {
        // Filled from the settled options, so recording a replayed session writes that session's
        // seed, start time and size.
        SessionHeader header;
        header.seed = harnessOptions_.seed;
        header.startUnixSeconds = harnessOptions_.startUnixSeconds;
        header.widthPixels = harnessOptions_.widthPixels;
        header.heightPixels = harnessOptions_.heightPixels;
        if (!recording_.begin(recordFile_, header, appSetup().program))
            return false;
    }
    frames_ = std::make_unique<OffscreenOnlyRenderer>(*renderer_);
    // The director needs its renderer before launch() runs the app's own start-up code.
    Director::getInstance()->setRenderer(frames_.get());
    // Nothing waits for a picture here but a shot, which may as well decode what it shows.
    TextureCache::getInstance().setDecodingAhead(false);
    app_ = makeApplication_ ? makeApplication_() : nullptr;
    if (!app_ || !harness_->launch(*app_)) {
        std::fprintf(stderr, "%s: the application did not start\n", appSetup().program.c_str());
        return false;
    }
    // Set only after a successful launch. While it is false, finish() returns 1 and skips the
    // recording checks.
    started_ = true;
    lifecycle_.emplace(*app_);
    runner_.emplace(std::move(*script_), *harness_,
                    scriptHooks(*lifecycle_,
                                [this] {
                                    // A script's "size" changed the frame: the shot takes it.
                                    const Size f = Director::getInstance()->getFrameSize();
                                    const int w = static_cast<int>(f.width);
                                    const int h = static_cast<int>(f.height);
                                    if (w != renderer_->width() || h != renderer_->height())
                                        renderer_->resize(w, h);
                                    return captureWith(*renderer_);
                                }),
                    Harness::kFrameSeconds);
    return true;
}

bool HeadlessRunner::frame() {
    // Asked to end from outside: the ordinary end follows, which saves.
    if (endingSignal() != 0)
        return false;
    if (!runner_->beforeFrame()) {
        // A recording that stopped while the game went on is compared where it stopped; one
        // that ended with the app, once the app has ended.
        if (!runner_->failed() && !runner_->quitRequested())
            mismatch_ = !recording_.check();
        return false;
    }
    harness_->step();
    // Reported before the ending test below, so the frame in which the app ends reaches the
    // recording too.
    recording_.frameDone();
    return !Director::getInstance()->isEnding();
}

int HeadlessRunner::finish() {
    int status = started_ ? 0 : 1;
    if (runner_ && runner_->failed()) {
        std::fprintf(stderr, "%s\n", runner_->error().c_str());
        status = 1;
    }
    recording_.endInput(true);
    if (lifecycle_)
        lifecycle_->endApplication();
    // Status is 128 plus the signal number, as shells report it: SIGTERM is 15, giving 143. It
    // replaces a script failure's 1, but a failed recording check below sets 1 again.
    if (const int sig = endingSignal(); sig != 0) {
        std::fprintf(stderr, "%s: stopped by signal %d before the script's end; the game saved\n",
                     appSetup().program.c_str(), sig);
        status = 128 + sig;
    }
    if (started_ && !recording_.finish())
        status = 1;
    // A mismatch found in frame() stands without another check; otherwise the comparison is made
    // here, after the app has ended.
    if (started_ && (mismatch_ || !recording_.check()))
        status = 1;
    // Users go before what they use: the runner works on the harness and lifecycle, the lifecycle
    // refers to the app, and frames_ wraps renderer_.
    runner_.reset();
    lifecycle_.reset();
    app_.reset();
    frames_.reset();
    harness_.reset();
    renderer_.reset();
    // The texture cache is shared by the whole process, so the setting start() switched off is put
    // back.
    TextureCache::getInstance().setDecodingAhead(true);
    return status;
}

}  // namespace mk::sdl
