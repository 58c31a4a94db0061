// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "tests/support/SolidImage.h"

using namespace mk;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba at(const Image& image, int x, int y) {
    const auto* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(Rgba got, Rgba want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

TexturePtr solidTexture(int w, int h, Color4B c) {
    return std::make_shared<Texture>(solidImage(w, h, c), "solid");
}

// A picture that can decode its pixels again, as one read from a file does, counting how often
// it is asked to; a file no longer readable gives nothing.
TexturePtr reloadable(const Image& pixels, const std::string& name, int& reloads,
                      bool readable = true) {
    return std::make_shared<Texture>(pixels, name, 1.0f, [pixels, &reloads, readable](Image& out) {
        ++reloads;
        if (readable)
            out = pixels;
        return readable;
    });
}

// One frame on black showing only the texels `src` of the picture at `dest`.
void drawAlone(Renderer& r, Size frame, const Texture& picture, Rect src, Rect dest) {
    r.beginFrame(frame, {0, 0, 0, 255});
    r.drawQuad(&picture, src, dest, {}, {255, 255, 255, 255});
    r.endFrame();
}

// Every drawing backend must draw the same: SDL's software renderer on a surface, our own,
// and a window without an accelerated renderer (on SDL's dummy video driver here).
enum class Kind { Sdl, Own, Window };

class SdlRendererTest : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        sdl::installMediaServices();
    }
    void TearDown() override {
        for (SDL_Window* w : windows_) SDL_DestroyWindow(w);
        if (!windows_.empty())
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::unique_ptr<Renderer> make(int w, int h) {
        if (GetParam() == Kind::Own)
            return std::make_unique<sdl::SoftwareRenderer>(w, h);
        if (GetParam() == Kind::Sdl)
            return sdl::SdlRenderer::createSoftware(w, h);
        if (windows_.empty() && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return nullptr;
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        if (!window)
            return nullptr;
        windows_.push_back(window);
        return sdl::SdlRenderer::createForWindow(window, false, false);
    }

private:
    std::vector<SDL_Window*> windows_;
};

// The media services over the asset tree's fonts folder alone; false when it lacks `font`.
bool useFontsFolder(const std::string& font) {
    sdl::installMediaServices();
    auto& files = FileUtils::getInstance();
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({"fonts"});
    return files.isFileExist(font);
}

}  // namespace

// Points map to pixels by the height's scale and y points up: a quad at the bottom-left of a
// 100 x 200 point frame drawn into 50 x 100 pixels lands at the bottom-left pixels.
TEST_P(SdlRendererTest, MapsPointsToPixelsWithYUp) {
    auto r = make(50, 100);
    ASSERT_TRUE(r);
    r->beginFrame({100, 200}, {0, 0, 0, 255});
    r->drawQuad(nullptr, {}, {0, 0, 20, 40}, AffineTransform::identity(), {255, 0, 0, 255});
    r->endFrame();
    Image image = r->readPixels();
    ASSERT_EQ(image.width, 50);
    ASSERT_EQ(image.height, 100);
    expectNear(at(image, 5, 95), {255, 0, 0, 255}, 0, "inside, bottom-left");
    expectNear(at(image, 5, 75), {0, 0, 0, 255}, 0, "above the quad");
    expectNear(at(image, 15, 95), {0, 0, 0, 255}, 0, "right of the quad");
}

// A texture's top row is the top of the quad; a tint multiplies; half opacity blends.
TEST_P(SdlRendererTest, TexturesAreTintedAndBlended) {
    Image image;
    image.width = 1;
    image.height = 2;
    image.rgba = {255, 255, 255, 255,   // top row white
                  0,   0,   255, 255};  // bottom row blue
    auto tex = std::make_shared<Texture>(std::move(image), "two-rows");
    auto r = make(40, 40);
    r->beginFrame({40, 40}, {0, 0, 0, 255});
    r->drawQuad(tex.get(), {0, 0, 1, 2}, {0, 0, 20, 40}, AffineTransform::identity(),
                {255, 255, 0, 255});  // yellow tint: white → yellow, blue → black
    r->drawQuad(tex.get(), {0, 0, 1, 2}, {20, 0, 20, 40}, AffineTransform::identity(),
                {255, 255, 255, 128});
    r->endFrame();
    Image out = r->readPixels();
    expectNear(at(out, 10, 3), {255, 255, 0, 255}, 2, "tinted top");
    expectNear(at(out, 10, 36), {0, 0, 0, 255}, 2, "tinted bottom");
    expectNear(at(out, 30, 3), {128, 128, 128, 255}, 3, "half-transparent white on black");
    expectNear(at(out, 30, 36), {0, 0, 128, 255}, 3, "half-transparent blue on black");
}

// Rotation about the quad's centre, clockwise for positive degrees: a lying bar whose left
// half is red stands upright with red on top; mirrored as well, red stays on top but the
// picture's left-right order flips, which a half-coloured texture shows.
TEST_P(SdlRendererTest, AppliesAffineTransforms) {
    Image image;
    image.width = 2;
    image.height = 1;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
    auto bar = std::make_shared<Texture>(std::move(image), "red-green");
    auto r = make(100, 100);
    AffineTransform upright = AffineTransform::translation(50, 50) * AffineTransform::rotation(90) *
                              AffineTransform::translation(-40, -5);
    r->beginFrame({100, 100}, {0, 0, 0, 255});
    r->drawQuad(bar.get(), {0, 0, 2, 1}, {0, 0, 80, 10}, upright, {255, 255, 255, 255});
    r->endFrame();
    Image out = r->readPixels();
    expectNear(at(out, 50, 15), {255, 0, 0, 255}, 0, "upright bar, top");
    expectNear(at(out, 50, 85), {0, 255, 0, 255}, 0, "upright bar, bottom");
    expectNear(at(out, 15, 50), {0, 0, 0, 255}, 0, "no longer lying");

    // Half a turn: red ends up on the right.
    AffineTransform turned = AffineTransform::translation(50, 50) * AffineTransform::rotation(180) *
                             AffineTransform::translation(-40, -5);
    r->beginFrame({100, 100}, {0, 0, 0, 255});
    r->drawQuad(bar.get(), {0, 0, 2, 1}, {0, 0, 80, 10}, turned, {255, 255, 255, 255});
    r->endFrame();
    out = r->readPixels();
    expectNear(at(out, 80, 50), {255, 0, 0, 255}, 0, "half turn, right");
    expectNear(at(out, 20, 50), {0, 255, 0, 255}, 0, "half turn, left");

    // A skewed quad goes through the triangle path and still covers its parallelogram.
    AffineTransform skew{1, 0, 1, 1, 10, 10};
    r->beginFrame({100, 100}, {0, 0, 0, 255});
    r->drawQuad(nullptr, {}, {0, 0, 20, 40}, skew, {0, 0, 255, 255});
    r->endFrame();
    out = r->readPixels();
    expectNear(at(out, 15, 85), {0, 0, 255, 255}, 0, "skewed, bottom row");
    expectNear(at(out, 55, 55), {0, 0, 255, 255}, 0, "skewed, shifted top");
    expectNear(at(out, 15, 55), {0, 0, 0, 255}, 0, "skewed, left of the top");
}

// Pictures authored at twice their size and drawn at half scale: each pixel is the mean of its
// 2 x 2 texel block. Our renderer also averages with premultiplied colour, so a transparent
// texel does not darken the edge of a picture over a light background.
TEST_P(SdlRendererTest, HalfScalePicturesAverageTheirTexelBlocks) {
    Image image;
    image.width = 4;
    image.height = 2;
    image.rgba = {200, 0, 0,   255, 0,   0, 200, 255, 255, 255, 255, 255, 0, 0, 0, 0,
                  0,   0, 200, 255, 200, 0, 0,   255, 255, 255, 255, 255, 0, 0, 0, 0};
    auto tex = std::make_shared<Texture>(std::move(image), "blocks");
    auto r = make(20, 10);
    r->beginFrame({20, 10}, {255, 255, 255, 255});
    for (int i = 0; i < 5; ++i)  // a row of the picture at half scale: 2 x 1 points each
        r->drawQuad(tex.get(), {0, 0, 4, 2}, {0, 0, 2, 1},
                    AffineTransform::translation(4.0f * i, 4) * AffineTransform::scale(1, 1),
                    {255, 255, 255, 255});
    r->endFrame();
    Image out = r->readPixels();
    expectNear(at(out, 0, 5), {100, 0, 100, 255}, 3, "red and blue block");
    expectNear(at(out, 12, 5), {100, 0, 100, 255}, 3, "the same at another place");
    if (GetParam() == Kind::Own)
        expectNear(at(out, 1, 5), {255, 255, 255, 255}, 2, "half-transparent white on white");
}

// Off-screen targets keep alpha: half-transparent red over a transparent clear reads back as
// the same straight colour with half alpha, and nesting restores the outer target.
TEST_P(SdlRendererTest, OffscreenTargetsKeepStraightAlpha) {
    auto r = make(64, 64);
    r->beginFrame({64, 64}, {0, 0, 255, 255});
    r->beginOffscreen({16, 8}, {0, 0, 0, 0});
    r->drawQuad(nullptr, {}, {0, 0, 8, 8}, AffineTransform::identity(), {255, 0, 0, 128});
    r->beginOffscreen({4, 4}, {0, 255, 0, 255});
    Image inner = r->endOffscreen();
    r->drawQuad(nullptr, {}, {8, 0, 8, 8}, AffineTransform::identity(), {255, 255, 255, 255});
    Image image = r->endOffscreen();
    r->endFrame();
    ASSERT_EQ(inner.width, 4);
    expectNear(at(inner, 1, 1), {0, 255, 0, 255}, 0, "inner target");
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    expectNear(at(image, 2, 2), {255, 0, 0, 128}, 2, "half-transparent red");
    expectNear(at(image, 12, 2), {255, 255, 255, 255}, 0, "drawn after the nested target");
    expectNear(at(r->readPixels(), 30, 30), {0, 0, 255, 255}, 0, "screen untouched");
}

// A texture uploaded by one renderer and drawn by another (and outliving the first) must
// neither crash nor draw stale pixels: the window's renderer and the screenshots' software one
// share textures.
TEST_P(SdlRendererTest, TexturesMoveBetweenRenderers) {
    auto tex = solidTexture(2, 2, {255, 0, 255, 255});
    {
        auto first = make(8, 8);
        first->beginFrame({8, 8}, {0, 0, 0, 255});
        first->drawQuad(tex.get(), {0, 0, 2, 2}, {0, 0, 8, 8}, {}, {255, 255, 255, 255});
        first->endFrame();
    }
    std::unique_ptr<Renderer> second;
    if (GetParam() != Kind::Sdl)
        second = sdl::SdlRenderer::createSoftware(8, 8);
    else
        second = std::make_unique<sdl::SoftwareRenderer>(8, 8);
    second->beginFrame({8, 8}, {0, 0, 0, 255});
    second->drawQuad(tex.get(), {0, 0, 2, 2}, {0, 0, 8, 8}, {}, {255, 255, 255, 255});
    second->endFrame();
    expectNear(at(second->readPixels(), 4, 4), {255, 0, 255, 255}, 0, "second renderer");
}

// A picture that can be decoded again gives up its straight pixels once a renderer holds its
// own copy, and another renderer drawing it afterwards gets them back, the same. A file that
// can no longer be read leaves transparent pixels of the same size rather than none.
TEST_P(SdlRendererTest, FreedPixelsComeBackForAnotherRenderer) {
    // Left column red, right column blue, so a reload in the wrong order or size shows.
    Image two;
    two.width = 2;
    two.height = 1;
    two.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    for (bool fileStillReadable : {true, false}) {
        int reloads = 0;
        auto tex = reloadable(two, "two.png", reloads, fileStillReadable);
        auto first = make(8, 8);
        ASSERT_TRUE(first);
        drawAlone(*first, {8, 8}, *tex, {0, 0, 2, 1}, {0, 0, 8, 8});
        EXPECT_TRUE(tex->pixelsReleased()) << "the first renderer keeps its own copy";
        EXPECT_EQ(tex->contentSize().width, 2) << "layout still knows the size";
        // A different kind of renderer than the first, so it cannot use the first one's copy
        // (a window without a GPU draws with our own CPU renderer).
        std::unique_ptr<Renderer> second;
        if (GetParam() == Kind::Sdl)
            second = std::make_unique<sdl::SoftwareRenderer>(8, 8);
        else
            second = sdl::SdlRenderer::createSoftware(8, 8);
        drawAlone(*second, {8, 8}, *tex, {0, 0, 2, 1}, {0, 0, 8, 8});
        Image out = second->readPixels();
        EXPECT_EQ(reloads, 1);
        if (fileStillReadable) {
            expectNear(at(out, 1, 4), {255, 0, 0, 255}, 0, "left half");
            expectNear(at(out, 6, 4), {0, 0, 255, 255}, 0, "right half");
        } else {
            expectNear(at(out, 1, 4), {0, 0, 0, 255}, 0, "nothing drawn");
        }
    }
}

// A picture first drawn only at half size (SDL's renderer then holds only its halved copy) and
// later at full size shows every texel again: the full copy is made from pixels decoded anew,
// not blown up from the half one.
TEST_P(SdlRendererTest, PicturesShrunkFirstStillDrawSharpAtFullSize) {
    // Columns red, blue, green, white: halving averages them into two purple-ish pixels.
    Image four;
    four.width = 4;
    four.height = 2;
    for (int y = 0; y < 2; ++y)
        for (Color4B c : {Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), Color4B(0, 255, 0, 255),
                          Color4B(255, 255, 255, 255)})
            four.rgba.insert(four.rgba.end(), {c.r, c.g, c.b, c.a});
    int reloads = 0;
    auto tex = reloadable(four, "four.png", reloads);
    auto r = make(16, 16);
    ASSERT_TRUE(r);
    drawAlone(*r, {16, 16}, *tex, {0, 0, 4, 2}, {0, 0, 2, 1});
    expectNear(at(r->readPixels(), 0, 15), {128, 0, 128, 255}, 3, "half size");
    drawAlone(*r, {16, 16}, *tex, {0, 0, 4, 2}, {0, 0, 16, 8});
    Image out = r->readPixels();
    expectNear(at(out, 1, 12), {255, 0, 0, 255}, 0, "first column");
    expectNear(at(out, 14, 12), {255, 255, 255, 255}, 0, "last column");
    // Drawn at half first, every renderer held only the halved copy, and decodes the picture
    // again for its full size.
    EXPECT_EQ(reloads, 1);
}

// A stroke one texel thin, like the bars of an E or the line of "ー" in text rendered at twice
// its size, keeps its ink at any shrinking scale and sub-pixel position: a window of 540 x 960
// pixels shows the 1024-point design height at 0.9375, text pictures at half of that. One
// bilinear sample a pixel reads only two texels of the 2.13 under it and can miss the stroke.
TEST_P(SdlRendererTest, ThinStrokesKeepTheirInkWhenShrunk) {
    if (GetParam() == Kind::Sdl)
        GTEST_SKIP() << "SDL's software scaler filters too coarsely; no window draws with it";
    // 16 x 9 texels, transparent but for the white middle row.
    Image image;
    image.width = 16;
    image.height = 9;
    image.rgba.assign(16 * 9 * 4, 0);
    std::fill(image.rgba.begin() + 16 * 4 * 4, image.rgba.begin() + 16 * 5 * 4, 255);
    auto line = std::make_shared<Texture>(std::move(image), "thin-line");
    struct Case {
        float scale;  // pixels per texel
        bool turned;  // a quarter turn: the stroke stands upright
    };
    const Case cases[] = {{0.9375f * 0.5f, false},
                          {0.9375f, false},
                          {0.7f, false},
                          {0.3f, false},
                          {0.9375f * 0.5f, true}};
    auto r = make(40, 40);
    ASSERT_TRUE(r);
    for (const Case& c : cases)
        for (float offset : {0.0f, 0.25f, 0.5f, 0.75f}) {
            AffineTransform place = AffineTransform::translation(12 + offset, 12 + offset);
            if (c.turned)
                place = place * AffineTransform::rotation(90) *
                        AffineTransform::translation(0, -9 * c.scale);
            r->beginFrame({40, 40}, {0, 0, 0, 255});
            r->drawQuad(line.get(), {0, 0, 16, 9}, {0, 0, 16 * c.scale, 9 * c.scale}, place,
                        {255, 255, 255, 255});
            r->endFrame();
            Image out = r->readPixels();
            ASSERT_EQ(out.width, 40);
            // The stroke covers 16 x 1 texels, so 16 scale x scale pixels of white.
            double ink = 0;
            int brightest = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    ink += at(out, x, y).r;
                    brightest = std::max(brightest, at(out, x, y).r);
                }
            double expected = 255.0 * 16 * c.scale * c.scale;
            std::string where = "scale " + std::to_string(c.scale) + (c.turned ? " turned" : "") +
                                ", offset " + std::to_string(offset);
            EXPECT_NEAR(ink, expected, expected * 0.3) << where;
            EXPECT_GT(brightest, 255 * c.scale * 0.4) << where;
        }
}

// The CPU renderer draws a frame when it ends: what lies wholly under an opaque quad that
// covers the frame is not drawn, and a frame that asks for exactly what the last one did keeps
// the last one's pixels. Neither may ever show a stale or different picture.
TEST(SoftwareRenderer, SkipsHiddenQuadsAndKeepsUnchangedFrames) {
    sdl::SoftwareRenderer r(40, 40);
    auto opaque = solidTexture(4, 4, {0, 0, 255, 255});
    auto glass = solidTexture(4, 4, {255, 0, 0, 128});
    auto frame = [&](Color4B top, const TexturePtr& cover) {
        r.beginFrame({40, 40}, {0, 0, 0, 255});
        r.drawQuad(nullptr, {}, {0, 0, 40, 40}, AffineTransform::identity(), {0, 255, 0, 255});
        r.drawQuad(glass.get(), {0, 0, 4, 4}, {5, 5, 10, 10}, AffineTransform::identity(),
                   {255, 255, 255, 255});
        r.drawQuad(cover.get(), {0, 0, 4, 4}, {-1, -1, 42, 42}, AffineTransform::identity(),
                   {255, 255, 255, 255});
        r.drawQuad(nullptr, {}, {10, 10, 10, 10}, AffineTransform::identity(), top);
        r.endFrame();
        return r.readPixels();
    };
    Image first = frame({255, 255, 0, 255}, opaque);
    EXPECT_EQ(r.quadsLastFrame(), 2) << "the fill and the glass lie under the cover";
    EXPECT_FALSE(r.lastFrameUnchanged());
    expectNear(at(first, 2, 2), {0, 0, 255, 255}, 0, "the cover");
    expectNear(at(first, 15, 25), {255, 255, 0, 255}, 0, "the quad above it");

    Image again = frame({255, 255, 0, 255}, opaque);
    EXPECT_TRUE(r.lastFrameUnchanged());
    EXPECT_EQ(again.rgba, first.rgba);

    Image moved = frame({255, 0, 255, 255}, opaque);  // one quad changed colour
    EXPECT_FALSE(r.lastFrameUnchanged());
    expectNear(at(moved, 15, 25), {255, 0, 255, 255}, 0, "redrawn");

    // A new picture is a change even where the old one's memory is reused for it.
    auto other = solidTexture(4, 4, {255, 255, 255, 255});
    Image swapped = frame({255, 0, 255, 255}, other);
    EXPECT_FALSE(r.lastFrameUnchanged());
    expectNear(at(swapped, 2, 2), {255, 255, 255, 255}, 0, "the new cover");

    // A cover with any transparent texel hides nothing: everything is drawn.
    Image through = frame({255, 0, 255, 255}, glass);
    EXPECT_EQ(r.quadsLastFrame(), 4);
    expectNear(at(through, 2, 2), {128, 127, 0, 255}, 2, "glass over the green fill");

    r.forgetLastFrame();
    frame({255, 0, 255, 255}, glass);
    EXPECT_FALSE(r.lastFrameUnchanged()) << "a forgotten frame is drawn in full";

    // A texture may go as soon as its quad is asked for, before the frame is drawn.
    r.beginFrame({40, 40}, {0, 0, 0, 255});
    {
        auto brief = solidTexture(4, 4, {255, 128, 0, 255});
        r.drawQuad(brief.get(), {0, 0, 4, 4}, {0, 0, 40, 40}, AffineTransform::identity(),
                   {255, 255, 255, 255});
    }
    r.endFrame();
    expectNear(at(r.readPixels(), 20, 20), {255, 128, 0, 255}, 0, "a texture already gone");
}

// A picture drawn only at half its size on the texel grid (made for screens twice as fine) is
// drawn from its halved copy alone, with the pixels of filtering the full one; drawn at any
// other size, the full copy comes back from the file, and then stays.
TEST(SoftwareRenderer, APictureDrawnAtHalfKeepsOnlyItsHalvedCopy) {
    Image image;
    image.width = 8;
    image.height = 6;
    for (int i = 0; i < 8 * 6; ++i)
        for (int k = 0; k < 4; ++k)
            image.rgba.push_back(static_cast<std::uint8_t>((i * 37 + k * 91) % 256));
    int reloads = 0;
    auto picture = std::make_shared<Texture>(image, "Half.png", 1.0f, [&](Image& out) {
        ++reloads;
        out = image;
        return true;
    });
    const Color4B tint{200, 255, 255, 230};
    auto draw = [&](sdl::SoftwareRenderer& r, const Rect& dest) {
        r.beginFrame({20, 20}, {10, 20, 30, 255});
        r.drawQuad(picture.get(), {0, 0, 8, 6}, dest, AffineTransform::identity(), tint);
        r.endFrame();
        return r.readPixels();
    };
    sdl::SoftwareRenderer halved(20, 20), filtered(20, 20);
    filtered.setDrawnCopies(false);
    const Rect cases[] = {{3, 5, 4, 3}, {7, 2, 4, 3}};
    for (const Rect& at : cases) {
        const Image mine = draw(halved, at);
        EXPECT_EQ(sdl::SoftwareRenderer::texelsHeldFor(*picture), 4u * 3u);
        EXPECT_EQ(mine.rgba, draw(filtered, at).rgba) << at.origin.x;
        picture->releaseBackendData();
    }
    EXPECT_EQ(reloads, 3) << "the reference renderer needed the full copy each time";

    reloads = 0;
    draw(halved, {3, 5, 4, 3});
    EXPECT_EQ(sdl::SoftwareRenderer::texelsHeldFor(*picture), 4u * 3u);
    EXPECT_EQ(draw(halved, {3.5f, 5, 4, 3}).rgba, draw(filtered, {3.5f, 5, 4, 3}).rgba)
        << "off the pixel grid";
    draw(halved, {3, 5, 4, 3});
    EXPECT_EQ(reloads, 2) << "decoded for the first copy and again for the full one";
    EXPECT_EQ(sdl::SoftwareRenderer::texelsHeldFor(*picture), 8u * 6u + 4u * 3u);
}

TEST(SdlMedia, PngRoundTripAndTextRendering) {
    sdl::installMediaServices();
    auto& media = mediaServices();
    Image image;
    image.width = 3;
    image.height = 2;
    image.rgba = {255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,
                  1,   2, 3, 4,   250, 251, 252, 253, 9, 8, 7,   255};
    std::string png;
    ASSERT_TRUE(media.encodePng(image, png));
    EXPECT_EQ(png.substr(1, 3), "PNG");
    Image back;
    std::string problem;
    ASSERT_TRUE(media.decodeImage(png, back, problem)) << problem;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);

    // Text: the default font from the asset tree. Two lines are taller than one; glyphs are white
    // with alpha.
    FileUtils::getInstance().setResourceRoot(MK_ASSETS_DIR);
    FileUtils::getInstance().setSearchPaths({"fonts"});
    const std::string font;  // the default one, which every build makes
    ASSERT_TRUE(FileUtils::getInstance().isFileExist(sdl::kDefaultFontName))
        << "the build tree has no fonts";
    auto one = media.renderText("フリーズ", font, 20, 0);
    auto two = media.renderText("フリーズ\n確率", font, 20, 1);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_FLOAT_EQ(one->pointsPerPixel(), 0.5f);
    EXPECT_GT(one->contentSize().width, 60);  // four full-width glyphs of 20 points
    EXPECT_GT(two->contentSize().height, one->contentSize().height * 1.6f);
    int opaque = 0;
    for (int y = 0; y < one->pixelHeight(); ++y)
        for (int x = 0; x < one->pixelWidth(); ++x) {
            const auto* p = one->image().pixel(x, y);
            if (p[3] == 255) {
                ++opaque;
                EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
            }
        }
    EXPECT_GT(opaque, 50);
    EXPECT_FALSE(media.renderText("", font, 20, 0));
}

// A label whose font is missing still shows, in the default font, and says so once however
// often it is drawn.
TEST(SdlMedia, MissingFontFallsBackToTheDefaultWithOneLine) {
    // Every build makes the fonts: without them the build is broken, not the test.
    ASSERT_TRUE(useFontsFolder(sdl::kDefaultFontName)) << "the build tree has no fonts";
    auto expected = mediaServices().renderText("確率 1/8", "", 30, 0);
    ASSERT_TRUE(expected);
    ::testing::internal::CaptureStderr();
    auto first = mediaServices().renderText("確率 1/8", "NoSuchFace.ttf", 30, 0);
    auto second = mediaServices().renderText("確率 1/8", "NoSuchFace.ttf", 30, 0);
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->pixelWidth(), expected->pixelWidth());
    EXPECT_EQ(first->image().rgba, expected->image().rgba);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("NoSuchFace.ttf"), std::string::npos) << said;
}

// Counters are put together from a digit strip instead of being rendered whole: the pixels
// and sizes must be exactly those of the whole string, in faces that allow a strip and in faces
// that do not (those keep rendering whole strings).
TEST(SdlMedia, CounterLabelsLookExactlyLikeWholeStrings) {
    // Every build makes the fonts: without them the build is broken, not the test.
    ASSERT_TRUE(useFontsFolder("DigitalCNT-Regular.ttf")) << "the build tree has no fonts";
    auto& files = FileUtils::getInstance();
    auto& media = mediaServices();
    EXPECT_TRUE(media.digitStrip(files.fullPathForFilename("DigitalCNT-Regular.ttf"), 92));
    struct Face {
        const char* file;
        float size;
    };
    for (Face face : {Face{"DigitalCNT-Regular.ttf", 92}, Face{"DigitalCNT-Regular.ttf", 22},
                      Face{"Virgo-Regular.ttf", 28.4f}, Face{"default.ttf", 25.5f},
                      Face{"NoSuchFace.ttf", 30}}) {
        ::testing::internal::CaptureStderr();  // the missing face says so once
        Label* label = Label::createWithTTF("5", face.file, face.size);
        label->retain();
        for (const char* text : {"0", "7", "10", "184", "99999999", "1234567890", "1/8"}) {
            SCOPED_TRACE(std::string(face.file) + " " + text);
            label->setString(text);
            auto whole = media.renderText(text, files.fullPathForFilename(face.file), face.size, 0);
            ASSERT_TRUE(whole);
            EXPECT_EQ(label->getContentSize(), whole->contentSize());
            ASSERT_TRUE(label->getTextTexture());
            EXPECT_EQ(label->getTextTexture()->pixelWidth(), whole->pixelWidth());
            EXPECT_EQ(label->getTextTexture()->image().rgba, whole->image().rgba);
        }
        label->release();
        ::testing::internal::GetCapturedStderr();
    }
}

// Text is measured without rendering: the size must be exactly that of the rendered text
// (or nothing where nothing renders), line breaks, empty lines and malformed text included.
TEST(SdlMedia, TextIsMeasuredExactlyAsItRenders) {
    // Every build makes the fonts: without them the build is broken, not the test.
    ASSERT_TRUE(useFontsFolder(sdl::kDefaultFontName)) << "the build tree has no fonts";
    auto& files = FileUtils::getInstance();
    auto& media = mediaServices();
    const char* texts[] = {"Mode : Free",
                           "本日のスペシャルボーナス",
                           "「オートターボ x 2000回」",
                           "a\nbb\nccc",
                           "\nx",
                           "x\n",
                           "x\n\n",
                           "\n",
                           "\n\n",
                           " ",
                           "a\r\nb",
                           "1/8\n確率\n",
                           "caf\xC3\xA9 \xFF\nb",
                           "\xE7\xA2",
                           "\xEF\xBB\xBF"
                           "ab"};
    ::testing::internal::CaptureStderr();  // the missing face says so
    for (const char* face : {"default.ttf", "Bodoni72-Book.ttf", "Virgo-Regular.ttf", "NoSuchFace"})
        for (float size : {12.0f, 28.4f})
            for (int align : {0, 1, 2})
                for (const char* text : texts) {
                    SCOPED_TRACE(std::string(face) + " " + std::to_string(size) + " " + text);
                    const std::string font = files.fullPathForFilename(face);
                    auto rendered = media.renderText(text, font, size, align);
                    Size measured(-1, -1);
                    EXPECT_EQ(media.measureText(text, font, size, align, measured),
                              rendered != nullptr);
                    if (rendered) {
                        EXPECT_EQ(measured, rendered->contentSize());
                    }
                }
    ::testing::internal::GetCapturedStderr();
}

// A label whose text changes many times between two frames renders nothing until it is
// drawn, counters and other text alike, and then exactly what rendering at once gives.
TEST(SdlMedia, LabelsRenderOnlyWhenShown) {
    // Every build makes the fonts: without them the build is broken, not the test.
    ASSERT_TRUE(useFontsFolder("DigitalCNT-Regular.ttf")) << "the build tree has no fonts";
    auto& files = FileUtils::getInstance();
    auto saved = mediaServices().renderText;
    int rendered = 0;
    mediaServices().renderText = [&](const std::string& t, const std::string& f, float s, int a) {
        ++rendered;
        return saved(t, f, s, a);
    };
    for (const char* prefix : {"", "GAME\n", "残り "}) {
        SCOPED_TRACE(prefix);
        Label* label = Label::createWithTTF("0", "DigitalCNT-Regular.ttf", 92);
        label->retain();
        label->setAlignment(TextHAlignment::Center);
        rendered = 0;
        for (int game = 1; game <= 1000; ++game) label->setString(prefix + std::to_string(game));
        EXPECT_EQ(rendered, 0);
        const std::string last = prefix + std::string("1000");
        auto whole = saved(last, files.fullPathForFilename("DigitalCNT-Regular.ttf"), 92, 1);
        ASSERT_TRUE(whole);
        EXPECT_EQ(label->getContentSize(), whole->contentSize());
        const TexturePtr shown = label->getTextTexture();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->image().rgba, whole->image().rgba);
        EXPECT_EQ(shown, label->getTextTexture());  // made once per change
        label->setString(last);                     // unchanged text keeps its picture
        EXPECT_EQ(shown, label->getTextTexture());
        EXPECT_LE(rendered, 1);
        label->release();
    }
    mediaServices().renderText = saved;
}

// A picture kept from frame to frame (a cross-fade's scenes) is kept by our own renderer and
// by a window it draws (which once fell back to drawing off screen every frame); SDL's own
// renderer keeps none. Kept or not, the pixels are those of the picture drawn off screen.
TEST_P(SdlRendererTest, KeepsPicturesWhereItsCpuRendererDoes) {
    auto r = make(40, 30);
    ASSERT_TRUE(r);
    auto content = [&r] {
        r->drawQuad(nullptr, {}, {5, 5, 20, 10}, AffineTransform::identity(), {0, 200, 90, 255});
    };
    r->beginFrame({40, 30}, {0, 0, 0, 255});
    r->beginOffscreen({40, 30}, {200, 30, 0, 255});
    content();
    auto picture = std::make_shared<Texture>(r->endOffscreen(), std::string());
    r->drawQuad(picture.get(), {0, 0, 40, 30}, {0, 0, 40, 30}, AffineTransform::identity(),
                {255, 255, 255, 160});
    r->endFrame();
    const Image offscreen = r->readPixels();
    r->beginFrame({40, 30}, {0, 0, 0, 255});
    const bool kept = r->drawKeptPicture(1, {40, 30}, {200, 30, 0, 255}, content, {0, 0, 40, 30},
                                         AffineTransform::identity(), {255, 255, 255, 160});
    if (!kept) {
        r->beginOffscreen({40, 30}, {200, 30, 0, 255});
        content();
        picture = std::make_shared<Texture>(r->endOffscreen(), std::string());
        r->drawQuad(picture.get(), {0, 0, 40, 30}, {0, 0, 40, 30}, AffineTransform::identity(),
                    {255, 255, 255, 160});
    }
    r->endFrame();
    EXPECT_EQ(kept, GetParam() != Kind::Sdl);
    EXPECT_EQ(r->readPixels().rgba, offscreen.rgba);
}

INSTANTIATE_TEST_SUITE_P(Backends, SdlRendererTest,
                         ::testing::Values(Kind::Sdl, Kind::Own, Kind::Window),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Sdl   ? "Sdl"
                                                : info.param == Kind::Own ? "Own"
                                                                          : "Window");
                         });

// Quads whose corners or texel rectangles are huge, infinite or not numbers draw nothing, and
// nothing of them reaches a float-to-int conversion.
TEST(SoftwareRenderer, QuadsFarOffOrNotNumbersDrawNothing) {
    Image image;
    image.width = 2;
    image.height = 2;
    image.rgba.assign(16, 255);
    auto tex = std::make_shared<Texture>(std::move(image), "white");
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const struct {
        Rect src, dest;
    } cases[] = {
        {{0, 0, 2, 2}, {0, 0, 1e30f, 1e30f}},   {{0, 0, 2, 2}, {-1e30f, -1e30f, 10, 10}},
        {{0, 0, 2, 2}, {inf, 0, 10, 10}},       {{0, 0, 2, 2}, {0, nan, 10, 10}},
        {{1e30f, 0, 2, 2}, {0, 0, 10, 10}},     {{0, 0, inf, 2}, {0, 0, 10, 10}},
        {{nan, nan, nan, nan}, {0, 0, 10, 10}}, {{-2147483648.0f, 0, 1, 1}, {0, 0, 10, 10}},
    };
    sdl::SoftwareRenderer r(16, 16);
    for (const auto& c : cases) {
        r.beginFrame({16, 16}, {0, 0, 0, 255});
        r.drawQuad(tex.get(), c.src, c.dest, AffineTransform::identity(), {255, 255, 255, 255});
        r.drawQuad(nullptr, c.src, c.dest, AffineTransform::identity(), {255, 0, 0, 255});
        r.endFrame();
    }
    // Whatever was drawn stays inside the canvas: a later ordinary quad still draws.
    r.beginFrame({16, 16}, {0, 0, 0, 255});
    r.drawQuad(nullptr, {}, {0, 0, 16, 16}, AffineTransform::identity(), {0, 255, 0, 255});
    r.endFrame();
    expectNear(at(r.readPixels(), 8, 8), {0, 255, 0, 255}, 0, "ordinary quad");
}

TEST(SoftwareRenderer, TurnedPicturesKeepTheInkBesideTheirTransparentParts) {
    // A mostly transparent picture turned (rays, say): samples that read only transparent texels
    // are skipped, and one that reaches an inked texel from the block beside it must not be.
    // A 2 x 2 dot anywhere on the picture leaves about the same ink, wherever it lies.
    sdl::SoftwareRenderer r(64, 64);
    long least = std::numeric_limits<long>::max(), most = 0;
    for (int at = 2; at < 22; ++at) {
        Image image;
        image.width = image.height = 32;
        image.rgba.assign(32 * 32 * 4, 0);
        for (int y = at; y < at + 2; ++y)
            for (int x = at; x < at + 2; ++x)
                std::fill_n(&image.rgba[static_cast<size_t>(y * 32 + x) * 4], 4, 255);
        auto dot = std::make_shared<Texture>(std::move(image), "dot");
        r.beginFrame({64, 64}, {0, 0, 0, 0});
        const AffineTransform place = AffineTransform::translation(32, 32) *
                                      AffineTransform::rotation(30) *
                                      AffineTransform::translation(-16, -16);
        r.drawQuad(dot.get(), {0, 0, 32, 32}, {0, 0, 32, 32}, place, {255, 255, 255, 255});
        r.endFrame();
        const Image out = r.readPixels();
        long ink = 0;
        for (size_t i = 3; i < out.rgba.size(); i += 4) ink += out.rgba[i];
        least = std::min(least, ink);
        most = std::max(most, ink);
    }
    EXPECT_GT(least, 4 * 255 * 8 / 10);
    EXPECT_LT(most, 4 * 255 * 12 / 10);
}

TEST(SoftwareRenderer, TurnedPicturesSampleTheSameEightAtATime) {
    // Where the processor has 256-bit vectors, turned pictures are sampled eight pixels at a
    // time: every pixel must equal the 128-bit path's, at the picture's edges (clamped taps),
    // across transparent blocks and inked ones, grown, shrunk and cut from a larger picture.
    Image image;
    image.width = 61;
    image.height = 47;
    image.rgba.assign(static_cast<size_t>(61 * 47 * 4), 0);
    std::uint32_t seed = 7;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) {
            // Rays of ink on a transparent ground, so both kinds of block occur.
            if ((x / 5 + y / 7) % 3 == 0)
                continue;
            std::uint8_t* p = &image.rgba[static_cast<size_t>(y * 61 + x) * 4];
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        }
    auto picture = std::make_shared<Texture>(std::move(image), "rays");
    struct Case {
        float angle, scale;
        Rect src;
        Vec2 at;
    } cases[] = {
        {30, 1, {0, 0, 61, 47}, {48, 40}},       {-107, 1.7f, {0, 0, 61, 47}, {40, 44}},
        {3, 0.6f, {0, 0, 61, 47}, {50, 30}},     {200, 1.3f, {9, 5, 40, 33}, {45, 45}},
        {89.5f, 2.2f, {0, 0, 61, 47}, {10, 80}},
    };
    auto draw = [&](const Case& c, bool wide) {
        sdl::SoftwareRenderer::setWideVectors(wide);
        sdl::SoftwareRenderer r(97, 91);
        r.setDrawnCopies(false);
        r.beginFrame({97, 91}, {20, 40, 60, 255});
        const AffineTransform place =
            AffineTransform::translation(c.at.x, c.at.y) * AffineTransform::rotation(c.angle) *
            AffineTransform::scale(c.scale, c.scale) *
            AffineTransform::translation(-c.src.size.width / 2, -c.src.size.height / 2);
        r.drawQuad(picture.get(), c.src, {0, 0, c.src.size.width, c.src.size.height}, place,
                   {255, 255, 255, 200});
        r.endFrame();
        return r.readPixels();
    };
    for (const Case& c : cases) {
        const Image narrow = draw(c, false), wide = draw(c, true);
        ASSERT_EQ(narrow.rgba.size(), wide.rgba.size());
        std::size_t differ = 0, inked = 0;
        for (std::size_t i = 0; i < narrow.rgba.size(); ++i)
            differ += narrow.rgba[i] != wide.rgba[i];
        for (std::size_t i = 0; i + 3 < narrow.rgba.size(); i += 4)
            inked += narrow.rgba[i] != 20 || narrow.rgba[i + 1] != 40;
        EXPECT_EQ(differ, 0u) << "angle " << c.angle << ", scale " << c.scale;
        EXPECT_GT(inked, 500u) << "angle " << c.angle;
    }
    sdl::SoftwareRenderer::setWideVectors(true);
}
