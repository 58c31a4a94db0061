// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/PngDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/io/DecodedPictureStore.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/support/UnderNode.h"

namespace {

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data, std::uint32_t length) {
    return be32(length) + type + data + be32(crc32(type + data));
}

// A real 4 x 3 PNG from our encoder.
std::string smallPng() {
    mk::sdl::installMediaServices();
    mk::Image image;
    image.width = 4;
    image.height = 3;
    image.rgba.assign(4 * 3 * 4, 200);
    std::string png;
    EXPECT_TRUE(mk::mediaServices().encodePng(image, png));
    return png;
}

// The same picture with its header claiming another size (and a valid checksum).
std::string withSize(std::uint32_t w, std::uint32_t h) {
    std::string png = smallPng();
    std::string ihdr = png.substr(12, 17);
    ihdr.replace(4, 8, be32(w) + be32(h));
    png.replace(12, 17, ihdr);
    png.replace(29, 4, be32(crc32(ihdr)));
    return png;
}

// A folder of picture files that the search paths find, with an empty texture cache, for
// the length of a test; the paths and the cache are put back after.
struct PictureFolder {
    PictureFolder(const std::string& name,
                  std::initializer_list<std::pair<const char*, std::string>> pictures)
        : dir(std::filesystem::path(::testing::TempDir()) / name),
          saved(mk::FileUtils::getInstance().getSearchPaths()) {
        mk::sdl::installMediaServices();
        std::filesystem::create_directories(dir);
        for (const auto& [file, bytes] : pictures)
            std::ofstream(dir / file, std::ios::binary) << bytes;
        mk::FileUtils::getInstance().setSearchPaths({dir.string()});
        mk::TextureCache::getInstance().removeAllTextures();
    }
    ~PictureFolder() {
        mk::TextureCache::getInstance().removeAllTextures();
        mk::FileUtils::getInstance().setSearchPaths(saved);
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* file) const { return (dir / file).string(); }

    std::filesystem::path dir;
    std::vector<std::string> saved;
};

}  // namespace

// What the encoder writes decodes to the same pixels, alpha and odd sizes included; what it
// cannot write is refused rather than written empty.
TEST(PngDecoder, EncodedPicturesDecodeToTheSamePixels) {
    for (const auto& [w, h] : {std::pair{1, 1}, {7, 3}, {97, 61}}) {
        mk::Image image;
        image.width = w;
        image.height = h;
        image.rgba.resize(static_cast<size_t>(w) * h * 4);
        std::uint32_t x = 12345u * static_cast<std::uint32_t>(w);
        for (auto& b : image.rgba)
            b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 23);
        std::string png, problem;
        ASSERT_TRUE(mk::sdl::encodePng(image, png)) << w << "x" << h;
        mk::Image back;
        ASSERT_TRUE(mk::sdl::decodePng(png, back, problem)) << problem;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.rgba, image.rgba) << w << "x" << h;
    }
    mk::Image shortImage;
    shortImage.width = 4;
    shortImage.height = 4;
    shortImage.rgba.resize(4 * 4 * 4 - 1);
    std::string png = "stale";
    EXPECT_FALSE(mk::sdl::encodePng(shortImage, png));
    EXPECT_FALSE(mk::sdl::encodePng(mk::Image{}, png));
    EXPECT_TRUE(png.empty());
}

TEST(PngDecoder, RefusesWhatIsNotAPngOrTooBigBeforeDecoding) {
    const std::string png = smallPng();
    std::string bigChunk = png.substr(0, 33) + chunk("tEXt", "k", 33u << 20) + png.substr(33);
    bigChunk.resize(551, '\0');
    // Probing (header and structure, no pixels) refuses the same, except damage that only
    // decoding the pixels finds.
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
        bool inPixels;
    } cases[] = {
        {"a GIF under a .png name", "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff;",
         "not a PNG file (it is a GIF picture)", false},
        {"a JPEG", "\xFF\xD8\xFF\xE0 JFIF", "not a PNG file (it is a JPEG picture)", false},
        {"an SVG", "<svg xmlns='http://www.w3.org/2000/svg'/>", "not a PNG file (it is text",
         false},
        {"empty", "", "not a PNG file", false},
        {"signature only", png.substr(0, 8), "damaged PNG file (no header)", false},
        {"12000 x 12000", withSize(12000, 12000), "12000 x 12000 pixels, more than", false},
        {"wide and flat", withSize(8192, 4096), "8192 x 4096 pixels", false},
        {"zero width", withSize(0, 3), "damaged PNG file (zero size)", false},
        {"a chunk of 33 MB in 551 bytes", bigChunk, "a chunk runs past the end", false},
        {"cut short", png.substr(0, png.size() - 20), "damaged PNG file", false},
        {"pixels missing for the size", withSize(4, 300), "damaged PNG file (", true},
    };
    for (const auto& c : cases) {
        mk::Image out;
        std::string problem;
        EXPECT_FALSE(mk::sdl::decodePng(c.bytes, out, problem)) << c.what;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        EXPECT_TRUE(out.empty()) << c.what;
        int w = 0, h = 0;
        EXPECT_EQ(mk::sdl::probePng(c.bytes, w, h, problem), c.inPixels) << c.what;
        if (!c.inPixels) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        }
    }
    mk::Image out;
    std::string problem;
    ASSERT_TRUE(mk::sdl::decodePng(png, out, problem)) << problem;
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 3);
    int w = 0, h = 0;
    ASSERT_TRUE(mk::sdl::probePng(png, w, h, problem)) << problem;
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
}

// A picture loaded on the spot is sized from its header and decoded when a renderer first
// reads it; damage found only then is told once, and the picture is transparent at its size.
TEST(PngDecoder, PicturesAreDecodedWhenFirstRead) {
    MK_SKIP_UNDER_NODE("captures stderr");
    PictureFolder folder("mk-first-read",
                         {{"Small.png", smallPng()}, {"Short.png", withSize(4, 300)}});
    auto& cache = mk::TextureCache::getInstance();

    ::testing::internal::CaptureStderr();
    const mk::TexturePtr small = cache.addImage("Small.png");
    const mk::TexturePtr damaged = cache.addImage("Short.png");
    ASSERT_TRUE(small && damaged);
    EXPECT_TRUE(small->pixelsReleased());
    EXPECT_EQ(damaged->contentSize(), mk::Size(4, 300));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(small->image().rgba, std::vector<std::uint8_t>(4 * 3 * 4, 200));
    EXPECT_EQ(damaged->image().rgba, std::vector<std::uint8_t>(4 * 300 * 4, 0));
    damaged->releasePixels();
    EXPECT_EQ(damaged->image().rgba.size(), 4u * 300 * 4);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(folder.path("Short.png") + ": damaged PNG file"), std::string::npos)
        << said;
}

// A picture that cannot be decoded is a missing picture (the sprite shows the default or
// nothing), told once with the file's name; it never brings the game down.
TEST(PngDecoder, ABadPictureIsMissingAndNamedInTheMessage) {
    MK_SKIP_UNDER_NODE("captures stderr");
    PictureFolder folder("mk-bad-picture", {{"Gif.png", "GIF89a\x01\x00\x01\x00 rest of it"}});

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mk::TextureCache::getInstance().addImage("Gif.png"), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(folder.path("Gif.png") + ": not a PNG file (it is a GIF picture)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("shown as missing"), std::string::npos) << said;
}

// Pictures preloaded on worker threads are the same textures that loading them on the spot
// gives, under every name they were asked by; a bad one is still missing and told once.
TEST(PngDecoder, PreloadedPicturesMatchThoseLoadedOnTheSpot) {
    MK_SKIP_UNDER_NODE("captures stderr");
    PictureFolder folder("mk-preload",
                         {{"Small.png", smallPng()}, {"Wide.png", withSize(100000, 3)}});
    auto& cache = mk::TextureCache::getInstance();

    ::testing::internal::CaptureStderr();
    cache.preload({"Small.png", "Wide.png", "Missing.png", folder.path("Small.png")});
    EXPECT_EQ(cache.preloadsPending(), 2u) << "one job a file, none for a missing one";
    const mk::TexturePtr small = cache.addImage("Small.png");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixelWidth(), 4);
    EXPECT_EQ(small->image().rgba, std::vector<std::uint8_t>(4 * 3 * 4, 200));
    EXPECT_EQ(cache.getTextureForKey(folder.path("Small.png")), small);
    cache.finishPreloads(true);
    EXPECT_EQ(cache.preloadsPending(), 0u);
    EXPECT_EQ(cache.addImage("Wide.png"), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// The first frame's pictures, decoded while the window opens, are taken by the first sprite
// that names them (by another name for the same file) and, unlike preloads, go once unused.
TEST(PngDecoder, PicturesDecodedAheadOfTheFirstFrameAreTakenThenNotKept) {
    MK_SKIP_UNDER_NODE("the browser build has no workers to decode ahead on");
    PictureFolder folder("mk-decode-ahead", {{"Small.png", smallPng()}});
    auto& cache = mk::TextureCache::getInstance();
    cache.decodeAhead({folder.path("Small.png"), "Missing.png"});
    EXPECT_EQ(cache.preloadsPending(), 1u);
    {
        const mk::TexturePtr small = cache.addImage("Small.png");
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(cache.preloadsPending(), 0u) << "decoded a second time";
        EXPECT_FALSE(small->pixelsReleased());
        EXPECT_EQ(small->image().rgba, std::vector<std::uint8_t>(4 * 3 * 4, 200));
    }
    EXPECT_EQ(cache.removeUnusedTextures(), 1u);
    EXPECT_EQ(cache.getTextureForKey("Small.png"), nullptr);
}

// Not decoding ahead (a headless run), a preload only sizes its pictures: nothing is pending,
// the pixels come when first asked for, and a preloaded picture stays when unused ones go.
TEST(PngDecoder, APreloadThatDoesNotDecodeAheadSizesAndKeepsItsPictures) {
    PictureFolder folder("mk-preload-lazy", {{"Small.png", smallPng()}});
    auto& cache = mk::TextureCache::getInstance();
    cache.setDecodingAhead(false);
    cache.preload({"Small.png", "Missing.png"});
    cache.setDecodingAhead(true);
    EXPECT_EQ(cache.preloadsPending(), 0u);
    const mk::Texture* small = cache.getTextureForKey("Small.png").get();
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->pixelsReleased()) << "decoded although nothing drew it";
    EXPECT_EQ(small->contentSize(), mk::Size(4, 3));
    cache.removeUnusedTextures();
    ASSERT_EQ(cache.getTextureForKey("Small.png").get(), small);
    EXPECT_EQ(small->image().rgba, std::vector<std::uint8_t>(4 * 3 * 4, 200));
}

// An animation played once through whole pictures holds only the frames around the one shown:
// each comes decoded ahead, with its own pixels, and goes once the next shows; a looping one
// keeps its frames. Frames preloaded for animations are only sized.
TEST(PngDecoder, AFrameAnimationDecodesItsFramesAheadAndLetsThemGo) {
    MK_SKIP_UNDER_NODE("the browser build decodes on its one thread, so frames do not stream");
    auto png = [](std::uint8_t grey) {
        mk::Image image;
        image.width = 2;
        image.height = 2;
        image.rgba.assign(2 * 2 * 4, grey);
        std::string bytes;
        EXPECT_TRUE(mk::mediaServices().encodePng(image, bytes));
        return bytes;
    };
    mk::sdl::installMediaServices();
    PictureFolder folder("mk-frames", {{"F0.png", png(10)},
                                       {"F1.png", png(20)},
                                       {"F2.png", png(30)},
                                       {"F3.png", png(40)},
                                       {"F4.png", png(50)}});
    auto& cache = mk::TextureCache::getInstance();
    const std::vector<std::string> names = {"F0.png", "F1.png", "F2.png", "F3.png", "F4.png"};
    cache.preloadFrames(names);
    EXPECT_EQ(cache.preloadsPending(), 0u);
    std::vector<mk::TexturePtr> frames;
    for (const auto& n : names) {
        frames.push_back(cache.getTextureForKey(n));
        ASSERT_NE(frames.back(), nullptr);
        EXPECT_TRUE(frames.back()->pixelsReleased()) << n;
    }
    auto held = [&](int i) { return !frames[static_cast<size_t>(i)]->pixelsReleased(); };

    mk::Animation* animation = mk::Animation::create();
    for (const auto& n : names) ASSERT_TRUE(animation->addSpriteFrameWithFile(n));
    animation->setDelayPerUnit(0.1f);
    animation->setRestoreOriginalFrame(true);
    mk::RefPtr<mk::Sprite> sprite(mk::Sprite::create());
    mk::RefPtr<mk::Animate> play(mk::Animate::create(animation));
    EXPECT_EQ(cache.prefetchesPending(), 0u) << "nothing held before the animation starts";
    play->startWithTarget(sprite.get());
    EXPECT_EQ(cache.prefetchesPending(), 2u) << "its first two frames";
    play->update(0.0f);
    EXPECT_EQ(frames[0]->image().rgba[0], 10);
    EXPECT_TRUE(held(0));
    play->update(0.45f);  // frame 2; frame 1 was skipped over
    EXPECT_FALSE(held(0));
    EXPECT_FALSE(held(1));
    EXPECT_EQ(cache.prefetchesPending(), 1u) << "frame 3 on its way; the skipped one dropped";
    EXPECT_EQ(frames[2]->image().rgba[0], 30);
    EXPECT_EQ(frames[3]->image().rgba[0], 40) << "a fetched frame has its own pixels";
    EXPECT_EQ(frames[4]->image().rgba[0], 50) << "one not fetched is decoded when asked for";
    play->update(1.0f);
    play->stop();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(held(i)) << "frame " << i;
    EXPECT_EQ(cache.prefetchesPending(), 0u);

    animation->setLoops(2);
    mk::RefPtr<mk::Animate> loop(mk::Animate::create(animation));
    EXPECT_EQ(cache.prefetchesPending(), 0u);
    EXPECT_EQ(frames[0]->image().rgba[0], 10);
    loop->startWithTarget(sprite.get());
    for (float t : {0.0f, 0.3f, 0.6f}) loop->update(t);
    EXPECT_TRUE(held(0)) << "a looping animation keeps its frames";
    loop->stop();
}

// Pictures decoded once are read back from the store in later runs, and only while the entry
// still matches the picture's file and itself: a changed file, a damaged or cut entry, another
// picture's entry are not used, and the next decode writes the entry again. Without a folder
// (or one that cannot be written) nothing is stored and pictures decode as before.
TEST(PngDecoder, TheStoreOfDecodedPicturesIsUsedOnlyWhileItMatches) {
    PictureFolder folder("mk-store", {{"Small.png", smallPng()}, {"Other.png", smallPng()}});
    const std::filesystem::path dir = folder.dir / "store";
    mk::DecodedPictureStore::setFolder(dir.string());
    struct Reset {
        ~Reset() { mk::DecodedPictureStore::setFolder(""); }
    } reset;
    const std::string small = folder.path("Small.png");
    const std::string entry = mk::DecodedPictureStore::entryFor(small);
    mk::Image image;
    EXPECT_FALSE(mk::DecodedPictureStore::load(small, image));

    auto decodeThroughCache = [&] {
        auto& cache = mk::TextureCache::getInstance();
        cache.removeAllTextures();
        cache.preload({"Small.png"});
        cache.finishPreloads(true);
        const mk::TexturePtr t = cache.getTextureForKey("Small.png");
        return t ? t->image().rgba : std::vector<std::uint8_t>();
    };
    const std::vector<std::uint8_t> pixels(4 * 3 * 4, 200);
    EXPECT_EQ(decodeThroughCache(), pixels);
    ASSERT_TRUE(std::filesystem::exists(entry)) << "a decode stores its pixels";
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().extension(), ".pix") << "no temporary file left: " << e.path();
    ASSERT_TRUE(mk::DecodedPictureStore::load(small, image));
    EXPECT_EQ(image.rgba, pixels);
    EXPECT_FALSE(mk::DecodedPictureStore::load(folder.path("Other.png"), image))
        << "another picture has no entry";

    const std::string good = [&] {
        std::ifstream in(entry, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto write = [&](const std::string& bytes) {
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
    };
    std::string flipped = good;
    flipped[flipped.size() - 5] ^= 1;
    std::string otherPath = good;
    otherPath[56] ^= 1;  // a byte of the path stored after the header
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {{"a flipped pixel bit", flipped},
               {"cut short", good.substr(0, good.size() - 4)},
               {"a byte too many", good + "x"},
               {"only a header", good.substr(0, 40)},
               {"empty", ""},
               {"another path", otherPath}};
    for (const auto& b : bad) {
        write(b.bytes);
        EXPECT_FALSE(mk::DecodedPictureStore::load(small, image)) << b.what;
        EXPECT_EQ(decodeThroughCache(), pixels) << b.what;
        EXPECT_TRUE(mk::DecodedPictureStore::load(small, image)) << b.what << ": written again";
    }

    // The picture changed since: another time stamp, or the same with another size.
    const auto stamp = std::filesystem::last_write_time(small);
    std::filesystem::last_write_time(small, stamp + std::chrono::seconds(1));
    EXPECT_FALSE(mk::DecodedPictureStore::load(small, image)) << "a newer file";
    EXPECT_EQ(decodeThroughCache(), pixels);
    std::ofstream(small, std::ios::binary | std::ios::app) << "trailing bytes";
    std::filesystem::last_write_time(small, stamp + std::chrono::seconds(1));
    EXPECT_FALSE(mk::DecodedPictureStore::load(small, image)) << "a longer file";

    // A folder that cannot be made: nothing stored, the picture still decodes.
    std::ofstream(folder.dir / "plain-file") << "x";
    mk::DecodedPictureStore::setFolder((folder.dir / "plain-file" / "store").string());
    EXPECT_EQ(decodeThroughCache(), pixels);
    EXPECT_FALSE(mk::DecodedPictureStore::load(small, image));
}
