#include "engine/backend/sdl/HeadlessRunner.h"

#include <cstdio>

#include "engine/backend/sdl/OpenLink.h"
#include "engine/backend/sdl/RuntimeOptions.h"
#include "engine/backend/sdl/ScriptHooks.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/base/AppSetup.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"

namespace mk::sdl {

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

HeadlessRunner::HeadlessRunner(const RuntimeOptions& options,
                               std::function<std::unique_ptr<Application>()> makeApplication,
                               Script script)
    : makeApplication_(std::move(makeApplication)), script_(std::move(script)) {
    const Size frame = appSetup().frameSize;
    harnessOptions_.widthPixels = options.width > 0 ? options.width : static_cast<int>(frame.width);
    harnessOptions_.heightPixels =
        options.height > 0 ? options.height : static_cast<int>(frame.height);
    harnessOptions_.seed = options.seed.value_or(1);
    harnessOptions_.utcCalendar = false;
}

HeadlessRunner::~HeadlessRunner() = default;

bool HeadlessRunner::start() {
    renderer_ = std::make_unique<SoftwareRenderer>(harnessOptions_.widthPixels,
                                                   harnessOptions_.heightPixels);
    // Headless runs never start a browser; the trace still shows the link.
    Application::setOpenUrlHandler([](const std::string& url) { return isOpenableLink(url); });

    harness_.emplace(harnessOptions_);
    frames_ = std::make_unique<OffscreenOnlyRenderer>(*renderer_);
    Director::getInstance()->setRenderer(frames_.get());
    app_ = makeApplication_ ? makeApplication_() : nullptr;
    if (!app_ || !harness_->launch(*app_)) {
        std::fprintf(stderr, "%s: the application did not start\n", appSetup().program.c_str());
        return false;
    }
    started_ = true;
    lifecycle_.emplace(*app_);
    runner_.emplace(std::move(*script_), *harness_,
                    scriptHooks(*lifecycle_, [this] { return captureWith(*renderer_); }),
                    Harness::kFrameSeconds);
    return true;
}

bool HeadlessRunner::frame() {
    if (!runner_->beforeFrame())
        return false;
    harness_->step();
    return !Director::getInstance()->isEnding();
}

int HeadlessRunner::finish() {
    int status = started_ ? 0 : 1;
    if (runner_ && runner_->failed()) {
        std::fprintf(stderr, "%s\n", runner_->error().c_str());
        status = 1;
    }
    if (lifecycle_)
        lifecycle_->endApplication();
    runner_.reset();
    lifecycle_.reset();
    app_.reset();
    frames_.reset();
    harness_.reset();
    renderer_.reset();
    return status;
}

}  // namespace mk::sdl
