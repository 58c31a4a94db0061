// SPDX-License-Identifier: MIT
// The splash's preload: the pictures it loads before the title, each looked up and decoded in
// turn on the main thread, against decoded on worker threads and made textures on the main
// thread, in the same run (a looked-up picture decodes only when first drawn, so the baseline
// asks for its pixels as a first draw would); and how long the splash scene itself takes to be
// made (the part of start-up that delays the first frame). Beside them, decoding each picture on
// one thread, and reading them from the store of decoded pictures, against copying as many bytes
// of pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Director.h"
#include "engine/io/DecodedPictureStore.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/scenes/SplashScene.h"

namespace {

void useAssets() {
    mk::sdl::installMediaServices();
    auto& files = mk::FileUtils::getInstance();
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({});
    for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
}

std::vector<std::string> splashPictures() {
    std::vector<std::string> names;
    for (int i = 0; i <= 6; ++i) names.push_back("MovrikAnime00" + std::to_string(i) + ".png");
    for (int i = 0; i <= 7; ++i) names.push_back("StopAnime00" + std::to_string(i) + ".png");
    for (const char* p :
         {"Title_Image_Bg.png", "Image_Logo.png", "Btn_Menu_Start.png", "Btn_Menu_Mode.png",
          "Btn_Menu_Data.png", "Btn_Dock_Twitter.png", "Btn_Dock_Review.png", "Btn_Dock_Config.png",
          "Btn_Dock_Web.png", "Btn_Dock_App.png", "Btn_Dock_Help.png", "Bg_Password.png",
          "Image_Bg_Lever.png", "Image_Bg_Degital.png", "Image_Bnr_Area.png", "Image_Lever.png",
          "Image_Swipe_Trigger.png", "Lever_Area.png"})
        names.emplace_back(p);
    return names;
}

// The splash's pictures as their files' bytes, and the decoded size of each; and the same
// pictures in a store of decoded pictures of their own.
struct PictureFiles {
    std::vector<std::string> paths, bytes;
    std::size_t decodedBytes = 0;
    std::string store = (std::filesystem::temp_directory_path() / "mk-bench-decoded").string();
};

const PictureFiles& pictureFiles() {
    static const PictureFiles files = [] {
        useAssets();
        PictureFiles f;
        mk::DecodedPictureStore::setFolder(f.store);
        for (const auto& n : splashPictures()) {
            auto& io = mk::FileUtils::getInstance();
            f.paths.push_back(io.fullPathForFilename(n));
            f.bytes.push_back(io.getDataFromFile(f.paths.back()));
            mk::Image image;
            std::string problem;
            if (mk::mediaServices().decodeImage(f.bytes.back(), image, problem)) {
                f.decodedBytes += image.rgba.size();
                mk::DecodedPictureStore::store(f.paths.back(), image);
            }
        }
        mk::DecodedPictureStore::setFolder("");
        return f;
    }();
    return files;
}

// Reading them back from the store (checked against their files and their checksums).
void BM_LoadEachPictureFromStore(benchmark::State& state) {
    const PictureFiles& files = pictureFiles();
    mk::DecodedPictureStore::setFolder(files.store);
    for (auto _ : state)
        for (const std::string& path : files.paths) {
            mk::Image image;
            if (!mk::DecodedPictureStore::load(path, image))
                state.SkipWithError("a picture is missing from the store");
            benchmark::DoNotOptimize(image.rgba.data());
        }
    mk::DecodedPictureStore::setFolder("");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.decodedBytes));
}
BENCHMARK(BM_LoadEachPictureFromStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// PNG decoding on one thread against copying the same number of decoded bytes: the ratio of
// their times is what decoding costs beyond moving the pixels.
void BM_DecodeEachPicture(benchmark::State& state) {
    const PictureFiles& files = pictureFiles();
    for (auto _ : state)
        for (const std::string& bytes : files.bytes) {
            mk::Image image;
            std::string problem;
            mk::mediaServices().decodeImage(bytes, image, problem);
            benchmark::DoNotOptimize(image.rgba.data());
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.decodedBytes));
}
BENCHMARK(BM_DecodeEachPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTheirPixels(benchmark::State& state) {
    const PictureFiles& files = pictureFiles();
    std::vector<std::uint8_t> from(files.decodedBytes, 7), to(files.decodedBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.decodedBytes));
}
BENCHMARK(BM_CopyTheirPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreloadOneByOne(benchmark::State& state) {
    useAssets();
    auto& cache = mk::TextureCache::getInstance();
    const auto names = splashPictures();
    for (auto _ : state) {
        cache.removeAllTextures();
        for (const auto& n : names) {
            mk::TexturePtr t = cache.addImage(n);
            if (t)
                benchmark::DoNotOptimize(t->image().rgba.data());
        }
    }
    cache.removeAllTextures();
}
BENCHMARK(BM_PreloadOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreloadOnWorkers(benchmark::State& state) {
    useAssets();
    auto& cache = mk::TextureCache::getInstance();
    const auto names = splashPictures();
    for (auto _ : state) {
        cache.removeAllTextures();
        cache.preload(names);
        cache.finishPreloads(true);
    }
    cache.removeAllTextures();
}
BENCHMARK(BM_PreloadOnWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Making the splash (what the first frame waits for); its preload starts on its second frame,
// so none is left to finish here.
void BM_SplashScene(benchmark::State& state) {
    useAssets();
    auto& cache = mk::TextureCache::getInstance();
    mk::Harness harness;
    for (auto _ : state) {
        state.PauseTiming();
        cache.removeAllTextures();
        state.ResumeTiming();
        mk::Director::getInstance()->runWithScene(SplashScene::createScene());
        state.PauseTiming();
        cache.finishPreloads(true);
        mk::Director::getInstance()->reset();
        state.ResumeTiming();
    }
    cache.removeAllTextures();
}
BENCHMARK(BM_SplashScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
