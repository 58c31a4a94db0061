// SPDX-License-Identifier: MIT
// Software rendering of one full frame of 576 x 1024 points (the headless and screenshot
// path): 50 pictures, 10 labels and 5 colour layers. The budget is one frame at 45 frames per
// second, 22.2 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace mk;

namespace {

// Pictures of the asset pack in a spread of sizes, from buttons to full-width panels.
const char* const kPictures[] = {
    "Btn_Menu_Start.png", "Btn_Menu_Mode.png",  "Btn_Dock_Help.png", "Image_Logo.png",
    "Image_Lever.png",    "Image_Bnr_Area.png", "Btn_Close.png",     "Image_Bg_Degital.png",
};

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
    sdl::installMediaServices();
    auto& files = FileUtils::getInstance();
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({"img", "img/Title_Parts", "img/Game_Parts", "img/Common_Parts", "fonts"});
    std::unique_ptr<Renderer> renderer;
    if (backend == Backend::Own)
        renderer = std::make_unique<sdl::SoftwareRenderer>(576, 1024);
    else
        renderer = sdl::SdlRenderer::createSoftware(576, 1024);
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(576, 1024);
    director->setRenderer(renderer.get());
    director->runWithScene(buildFrame(rotated));
    director->drawScene();  // uploads every texture once
    for (auto _ : state) {
        director->drawScene();
        benchmark::ClobberMemory();
    }
    state.counters["budget_ms"] = 1000.0 / 45;
    director->setRenderer(nullptr);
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

}  // namespace

BENCHMARK(BM_OwnFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnFrameRotated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlSoftwareFrameRotated)->Unit(benchmark::kMillisecond);
