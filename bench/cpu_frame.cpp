// SPDX-License-Identifier: MIT
// Frames drawn on the CPU, the one place every frame benchmark draws through.
//
// Each screen of the game drawn by the CPU renderer at 1152 x 2048 and 761 x 1353 pixels (a
// window on a machine without a GPU), against a plain source-over blend of the same quads'
// pixels in the same run: the frame is meant to cost at most twice that blend, and to stay
// within the 1/45 s frame (22.2 ms). The idle frame is the same frame asked for again, which
// the renderer keeps instead of drawing. The frame fill (one colour written over every pixel of
// the frame) is the floor beside them: what any frame drawn in full costs at the least.
//
// A busy made-up frame of 576 x 1024 points (the headless and screenshot path): 50 pictures, 10
// labels and 5 colour layers, by the CPU renderer and by SDL's software renderer, against the
// same 22.2 ms budget.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"
#include "game/app/AppController.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace fs = std::filesystem;
using namespace mk;

namespace {

// The media services, and the asset pack built with the game as the files to read.
void useAssetPack(const std::vector<std::string>& searchPaths) {
    sdl::installMediaServices();
    auto& files = FileUtils::getInstance();
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths(searchPaths);
}

// The running scene drawn by one renderer for the length of a benchmark. The first draw, made
// here, uploads (or premultiplies) every picture, so that a timed frame is the drawing alone.
class Drawing {
public:
    explicit Drawing(Renderer& renderer) : renderer_(renderer) {
        attach();
        Director::getInstance()->drawScene();
    }
    ~Drawing() { detach(); }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void frame() {
        Director::getInstance()->drawScene();
        benchmark::ClobberMemory();
    }
    // While detached, the game runs on without drawing.
    void detach() { Director::getInstance()->setRenderer(nullptr); }
    void attach() { Director::getInstance()->setRenderer(&renderer_); }

private:
    Renderer& renderer_;
};

// The largest window the game opens on a portrait display, and the default one on a 1440p
// display (a non-integer scale, where pictures are filtered rather than copied).
struct FrameSize {
    int width, height;
};
constexpr FrameSize kSizes[] = {{1152, 2048}, {761, 1353}};
// Set by BM_Screen for each case and read by Recorder, plainBlend and Game. Buffers and renderers
// are sized from them, so they must not change once a case has built its own.
int kWidth = 1152, kHeight = 2048;

// Passes every quad on to the CPU renderer and keeps the pixel rectangle each one covers.
class Recorder : public Renderer {
public:
    // Holds a reference only, so the inner renderer must outlive the recorder.
    explicit Recorder(Renderer& inner) : inner_(inner) {}
    void beginFrame(Size visible, Color4B clear) override {
        // Pixels per point, taken from the height alone: 1024 visible points on 2048 pixels give
        // 2, on 1353 about 1.32. An empty visible size falls back to 1 rather than dividing by
        // zero.
        scale_ = visible.height > 0 ? kHeight / visible.height : 1;
        // Cleared per frame, so the list describes the last frame drawn and does not grow over the
        // iterations.
        areas.clear();
        inner_.beginFrame(visible, clear);
    }
    void drawQuad(const Texture* t, const Rect& src, const Rect& dest, const AffineTransform& m,
                  Color4B c) override {
        // Fully transparent quads and those drawn into an offscreen image put nothing on the frame
        // directly, so they are not counted, though they are still passed on below.
        if (c.a != 0 && offscreen_ == 0) {
            // The box starts inside out, so the first corner replaces all four bounds.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (Vec2 p : {Vec2(dest.minX(), dest.minY()), Vec2(dest.maxX(), dest.minY()),
                           Vec2(dest.minX(), dest.maxY()), Vec2(dest.maxX(), dest.maxY())}) {
                // All four corners are transformed because the matrix may rotate; a rotated quad
                // is then counted as its upright bounding box, which is larger than the quad.
                Vec2 w = m.apply(p);
                x0 = std::min(x0, w.x * scale_), x1 = std::max(x1, w.x * scale_);
                y0 = std::min(y0, w.y * scale_), y1 = std::max(y1, w.y * scale_);
            }
            // Edges are rounded outwards to whole pixels, then clamped to the frame: x from -3.2
            // to 10.4 becomes 0 to 11, a width of 11. A quad wholly outside collapses to 0 and is
            // dropped.
            int w = std::clamp(static_cast<int>(std::ceil(x1)), 0, kWidth) -
                    std::clamp(static_cast<int>(std::floor(x0)), 0, kWidth);
            int h = std::clamp(static_cast<int>(std::ceil(y1)), 0, kHeight) -
                    std::clamp(static_cast<int>(std::floor(y0)), 0, kHeight);
            if (w > 0 && h > 0)
                areas.push_back({w, h});
        }
        inner_.drawQuad(t, src, dest, m, c);
    }
    void endFrame() override { inner_.endFrame(); }
    Image readPixels() override { return inner_.readPixels(); }
    void beginOffscreen(Size s, Color4B c) override {
        // A depth rather than a flag, so a nested offscreen pass does not switch counting back on
        // when it ends.
        ++offscreen_;
        inner_.beginOffscreen(s, c);
    }
    Image endOffscreen() override {
        --offscreen_;
        return inner_.endOffscreen();
    }
    // The position is not kept, since plainBlend needs only the size of the work.
    struct Area {
        int w, h;
    };
    std::vector<Area> areas;

private:
    Renderer& inner_;
    float scale_ = 1;
    int offscreen_ = 0;
};

// The plain blend: premultiplied source over destination, a rectangle per quad.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    // Weight of the destination. For source 0x80402010 over 0xff000000 it is 255 - 128 = 127, and
    // the result is 0xff402010.
    const std::uint32_t k = 255 - (s >> 24);
    // Two channels share one word, each with 16 bits of room for its product. Adding 128 and then
    // folding in the high byte divides by 255 with rounding, without a division.
    std::uint32_t rb = (d & 0x00ff00ffu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((d >> 8) & 0x00ff00ffu) * k + 0x00800080u;
    // Alpha and green already belong in the high bytes, so masking replaces the final shift.
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    // No byte carries into the next as long as the source is premultiplied: its channels are at
    // most alpha, and the scaled destination is at most 255 - alpha.
    return s + (rb | ag);
}

// Blends each rectangle from the top left corner whatever its place on screen. Both buffers need
// kWidth x kHeight pixels; the recorder's clamping keeps every rectangle inside them.
void plainBlend(const std::vector<Recorder::Area>& areas, std::vector<std::uint32_t>& frame,
                const std::vector<std::uint32_t>& source) {
    for (const auto& a : areas)
        for (int y = 0; y < a.h; ++y) {
            std::uint32_t* d = &frame[static_cast<size_t>(y) * kWidth];
            const std::uint32_t* s = &source[static_cast<size_t>(y) * kWidth];
            for (int x = 0; x < a.w; ++x) d[x] = over(s[x], d[x]);
        }
}

struct Game {
    fs::path dir;
    std::unique_ptr<Harness> harness;
    std::unique_ptr<AppController> app;

    Game() {
        dir = fs::temp_directory_path() / ("mk-bench-cpu-frame-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        useAssetPack({});
        FileUtils::getInstance().setWritablePath(dir.string());
        SaveStore::resetForTests();
        SaveStore* store = SaveStore::getInstance();
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 1);
        store->setInt(1, savekey::kUnlocked, 1);
        store->save();
        SaveStore::resetForTests();
        AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        HarnessOptions options;
        options.widthPixels = kWidth;
        options.heightPixels = kHeight;
        harness = std::make_unique<Harness>(options);
        app = std::make_unique<AppController>();
        harness->launch(*app);
    }
    ~Game() {
        app.reset();
        harness.reset();
        AudioManager::deleteInstance();
        SaveStore::resetForTests();
        fs::remove_all(dir);
    }
};

// The journey's screens, each reached from the one before (design points).
struct Screen {
    const char* name;
    std::function<void(Harness&)> reach;
};
// The index is the benchmark's first argument, so a new entry also needs its number in the list at
// BENCHMARK. Order matters: each step assumes the state left by the one above.
const Screen kScreens[] = {
    {"splash", [](Harness& h) { h.advance(0.6); }},
    {"login", [](Harness& h) { h.advance(4.5); }},
    {"title",
     [](Harness& h) {
         h.tap(288, 433);
         h.advance(1.6);
     }},
    {"game",
     [](Harness& h) {
         h.tap(288, 440);
         h.advance(1.2);
     }},
    {"menu",
     [](Harness& h) {
         h.swipe({288, 985}, {288, 700}, 0.2);
         h.advance(1.0);
     }},
    {"freeze",
     [](Harness& h) {
         h.keyBack();
         h.advance(1.0);
         // Twelve presses of 0.1 s with 0.3 s between take 4.8 s of game time.
         for (int i = 0; i < 12; ++i) {
             h.touchDown({288, 104});
             h.advance(0.1);
             h.touchUp({288, 104});
             h.advance(0.3);
         }
         h.advance(3);
     }},
    {"result",
     [](Harness& h) {
         h.tap(288, 512);
         h.advance(5.5);
     }},
};

void BM_Screen(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    enum class Mode { Frame, Blend, Idle };
    const auto mode = static_cast<Mode>(state.range(1));
    kWidth = kSizes[state.range(2)].width;
    kHeight = kSizes[state.range(2)].height;
    Game game;
    for (int i = 0; i <= which; ++i) kScreens[i].reach(*game.harness);
    const char* what[] = {" cpu frame ", " plain blend ", " idle frame "};
    state.SetLabel(std::string(kScreens[which].name) + what[state.range(1)] +
                   std::to_string(kWidth) + "x" + std::to_string(kHeight));
    sdl::SoftwareRenderer cpu(kWidth, kHeight);
    Recorder recorder(cpu);
    Drawing drawing(recorder);
    if (const char* shots = std::getenv("MK_BENCH_SHOTS")) {
        std::string png;
        if (mediaServices().encodePng(cpu.readPixels(), png))
            FileUtils::writeFileAtomically(
                std::string(shots) + "/" + kScreens[which].name + std::to_string(kWidth) + ".png",
                png);
    }
    std::vector<std::uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xff000000u);
    std::vector<std::uint32_t> source(frame.size(), 0x80402010u);
    std::size_t pixels = 0;
    for (const auto& a : recorder.areas) pixels += static_cast<size_t>(a.w) * a.h;
    for (auto _ : state) {
        if (mode == Mode::Blend) {
            plainBlend(recorder.areas, frame, source);
            benchmark::ClobberMemory();
        } else {
            if (mode == Mode::Frame)
                cpu.forgetLastFrame();  // drawn in full, as when something moved
            drawing.frame();
        }
    }
    state.counters["drawn_quads"] = cpu.quadsLastFrame();
    state.counters["quads"] = static_cast<double>(recorder.areas.size());
    state.counters["layer_px"] = static_cast<double>(pixels);
}
void BM_FrameFill(benchmark::State& state) {
    const FrameSize size = kSizes[state.range(0)];
    state.SetLabel("frame fill " + std::to_string(size.width) + "x" + std::to_string(size.height));
    std::vector<std::uint32_t> frame(static_cast<size_t>(size.width) * size.height, 0xff000000u);
    std::uint32_t colour = 0xff102030u;
    for (auto _ : state) {
        std::fill(frame.begin(), frame.end(), colour++);
        benchmark::ClobberMemory();
    }
}
// A frame of lever play (the lever pulled for 0.1 s every 0.4 s, as a player does): the game
// advances a frame between two draws, and only what changed is drawn again; with `full` every frame
// is drawn whole, as before damage tracking. Against the frame fill above.
void BM_LeverPlayFrame(benchmark::State& state) {
    const bool partial = state.range(0) == 0;
    kWidth = kSizes[state.range(1)].width;
    kHeight = kSizes[state.range(1)].height;
    Game game;
    for (int i = 0; i <= 3; ++i) kScreens[i].reach(*game.harness);
    state.SetLabel(
        std::string(partial ? "lever play, changes drawn " : "lever play, drawn whole ") +
        std::to_string(kWidth) + "x" + std::to_string(kHeight));
    sdl::SoftwareRenderer cpu(kWidth, kHeight);
    cpu.setPartialRedraw(partial);
    Drawing drawing(cpu);
    std::size_t damaged = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drawing.detach();
        if (frames % 18 == 0)
            game.harness->touchDown({288, 104});
        else if (frames % 18 == 4)
            game.harness->touchUp({288, 104});
        game.harness->step();
        drawing.attach();
        state.ResumeTiming();
        drawing.frame();
        for (const auto& b : cpu.damage())
            damaged += static_cast<std::size_t>(b.x1 - b.x0) * (b.y1 - b.y0);
        ++frames;
    }
    state.counters["damaged_share"] =
        frames ? static_cast<double>(damaged) / frames / (static_cast<double>(kWidth) * kHeight)
               : 0;
}
// A fixed number of frames: long enough for many games, short of a freeze in the Free mode.
BENCHMARK(BM_LeverPlayFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(900)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FrameFill)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Screen)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Pictures of the asset pack in a spread of sizes, from buttons to full-width panels.
const char* const kPictures[] = {
    "Btn_Menu_Start.png", "Btn_Menu_Mode.png",  "Btn_Dock_Help.png", "Image_Logo.png",
    "Image_Lever.png",    "Image_Bnr_Area.png", "Btn_Close.png",     "Image_Bg_Degital.png",
};

// The busy made-up frame, its pictures turned when `rotated`.
Scene* buildFrame(bool rotated) {
    Scene* scene = Scene::create();
    for (int i = 0; i < 5; ++i) {
        auto* layer = LayerColor::create({static_cast<std::uint8_t>(40 * i), 20, 60, 120}, 576,
                                         1024 - 150.0f * i);
        scene->addChild(layer, i * 10);
    }
    for (int i = 0; i < 50; ++i) {
        Sprite* sprite = Sprite::create(kPictures[i % std::size(kPictures)]);
        if (!sprite) {
            sprite = Sprite::create();
            sprite->setTextureRect({0, 0, 120, 80});
        }
        sprite->setScale(0.5f);
        sprite->setPosition(40.0f + (i * 97) % 500, 60.0f + (i * 61) % 900);
        if (rotated)
            sprite->setRotation(i * 7.0f);
        sprite->setOpacity(static_cast<std::uint8_t>(150 + i * 2));
        scene->addChild(sprite, (i % 5) * 10 + 1);
    }
    for (int i = 0; i < 10; ++i) {
        auto* label = Label::createWithTTF("フリーズ確率 1/" + std::to_string(1 << (i + 6)),
                                           "default.ttf", 24 + i * 2);
        label->setPosition(288, 80 + i * 90);
        scene->addChild(label, 60);
    }
    return scene;
}

// Own: the CPU renderer of headless runs and screenshots. Sdl: SDL's software renderer, the
// window's fallback when the machine has no accelerated one.
enum class Backend { Own, Sdl };

void renderFrame(benchmark::State& state, Backend backend, bool rotated) {
    useAssetPack({"img", "img/Title_Parts", "img/Game_Parts", "img/Common_Parts", "fonts"});
    std::unique_ptr<Renderer> renderer;
    sdl::SoftwareRenderer* own = nullptr;
    if (backend == Backend::Own) {
        auto cpu = std::make_unique<sdl::SoftwareRenderer>(576, 1024);
        own = cpu.get();
        renderer = std::move(cpu);
    } else
        renderer = sdl::SdlRenderer::createSoftware(576, 1024);
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(576, 1024);
    director->runWithScene(buildFrame(rotated));
    {
        Drawing drawing(*renderer);
        for (auto _ : state) {
            // The frame never changes here, and the CPU renderer would keep the last one: make
            // it draw every frame in full, which is what this compares with SDL's renderer.
            if (own)
                own->forgetLastFrame();
            drawing.frame();
        }
    }
    state.counters["budget_ms"] = 1000.0 / 45;
    director->reset();
}

void BM_OwnFrame(benchmark::State& state) {
    renderFrame(state, Backend::Own, false);
}
void BM_OwnFrameRotated(benchmark::State& state) {
    renderFrame(state, Backend::Own, true);
}
void BM_SdlSoftwareFrame(benchmark::State& state) {
    renderFrame(state, Backend::Sdl, false);
}
void BM_SdlSoftwareFrameRotated(benchmark::State& state) {
    renderFrame(state, Backend::Sdl, true);
}

BENCHMARK(BM_OwnFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnFrameRotated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareFrameRotated)->Unit(benchmark::kMillisecond);

}  // namespace
