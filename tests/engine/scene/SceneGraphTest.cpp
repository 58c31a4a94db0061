// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SpriteFrameCache.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionCrossFade.h"
#include "engine/testing/Harness.h"
#include "engine/testing/RecordingRenderer.h"
#include "engine/ui/Button.h"

using namespace mk;

TEST(Director, VisibleSizeFollowsTheFixedHeightPolicy) {
    struct Case {
        int w, h;
        float visibleW;
    };
    // The height is fixed at 1024 and the width follows the window's shape, width * 1024 / height.
    // For 1080x1920 that is 576, and for the wide 1024x768 it is 1365.33.
    for (const Case& c : {Case{576, 1024, 576}, Case{1080, 1920, 576}, Case{768, 1024, 768},
                          Case{1536, 2048, 768}, Case{1024, 768, 1365.3334f}}) {
        // A new harness for each window size, so no case inherits the view set up by the one
        // before.
        Harness h({c.w, c.h});
        Size v = Director::getInstance()->getVisibleSize();
        EXPECT_NEAR(v.width, c.visibleW, 1e-3) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.height, 1024);
        EXPECT_EQ(Director::getInstance()->getWinSize(), v);
    }
}

TEST(SceneGraph, TransformsAnchorsAndLayersThatHonourAnAnchorOnceSet) {
    Harness h;
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 5);
    parent->addChild(child);
    // The child's corner lies at (5 - 5, 5 - 10) = (0, -5) in the parent. Scaled by 2 and moved by
    // (100, 50) it lands at (100, 40), and the size doubles to 20 x 40.
    EXPECT_EQ(child->getWorldBoundingBox(), Rect(100, 40, 20, 40));
    // The way back: (110, 60) is (5, 5) in the parent, and taking off the child's corner (0, -5)
    // gives (5, 10).
    EXPECT_EQ(child->convertToNodeSpace({110, 60}), Vec2(5, 10));

    Layer* layer = Layer::create();
    layer->setContentSize({538, 152});
    layer->setPosition(288, 500);
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2(288, 500));  // corner at the position
    layer->setAnchorPoint({0.5f, 0.5f});
    // Half of 538 x 152 is 269 x 76, so the corner moves to (288 - 269, 500 - 76) = (19, 424).
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2(19, 424));  // centre at the position

    Node* rotated = Node::create();
    rotated->setContentSize({10, 0});
    rotated->setRotation(90);  // clockwise: +x turns to -y
    // Compared with a tolerance because the rotation goes through floating-point sines and
    // cosines.
    EXPECT_NEAR(rotated->convertToWorldSpace({10, 0}).y, -10, 1e-4);
}

TEST(SceneGraph, ChildOrderLookupAndCascadingOpacity) {
    Harness h;
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    root->addChild(a, 2, "a");
    // The third argument is a number here and sets a tag; a string sets a name. Each is looked up
    // by its own method.
    root->addChild(b, -1, 7);
    root->addChild(c, 2, "c");  // ties keep insertion order
    // Sorted by z: -1 first, then the two nodes at 2 in the order they were added.
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{b, a, c}));
    EXPECT_EQ(root->getChildByName("c"), c);
    EXPECT_EQ(root->getChildByTag(7), b);
    EXPECT_EQ(root->getChildByName("nope"), nullptr);

    root->setOpacity(128);
    a->setOpacity(128);
    EXPECT_EQ(a->getDisplayedOpacity(), 128);  // no cascade by default
    root->setCascadeOpacityEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(a->getDisplayedOpacity(), 64);
    root->setColor({128, 128, 128});
    // Colour has a switch of its own, so turning on the opacity cascade leaves the child white.
    EXPECT_EQ(a->getDisplayedColor(), Color3B::white());
    root->setCascadeColorEnabled(true);
    EXPECT_EQ(a->getDisplayedColor(), (Color3B{128, 128, 128}));
}

TEST(SceneGraph, DrawsInZOrderWithDisplayedColours) {
    Harness h;
    RecordingRenderer r;
    // The harness keeps a pointer to a local object that is destroyed before the harness is, hence
    // the reset at the end of the test.
    h.setRenderer(&r);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    LayerColor* back = LayerColor::create({0, 0, 0, 102}, 768, 1024);
    LayerColor* front = LayerColor::create({255, 0, 0, 255}, 100, 100);
    Sprite* dim = Sprite::create();
    // A rectangle without a texture is enough for a plain coloured quad. Setting just a content
    // size, as on the empty sprite below, is not.
    dim->setTextureRect(Rect(0, 0, 50, 50));
    dim->setColor(Color3B::black());
    dim->setOpacity(229);
    Sprite* empty = Sprite::create();
    empty->setContentSize({768, 1024});
    // Added in the opposite order to their z values, so the drawing order checked below comes from
    // z and not from insertion.
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    back->addChild(dim, -1);
    scene->addChild(empty, 3);
    front->setCascadeOpacityEnabled(true);
    h.step();
    ASSERT_EQ(r.quads.size(), 3u);                         // the empty sprite draws nothing
    EXPECT_EQ(r.quads[0].color, (Color4B{0, 0, 0, 229}));  // z -1 under its parent
    // The parent's own quad comes second: children with a negative z are drawn before it, though
    // still after whatever lies below the parent.
    EXPECT_EQ(r.quads[1].color.a, 102);
    EXPECT_EQ(r.quads[2].world, Rect(0, 0, 100, 100));
    EXPECT_EQ(r.quads[2].texture, nullptr);
    h.setRenderer(nullptr);
}

TEST(SceneGraph, SpritesFromMissingFilesAndFramesAreNull) {
    Harness h;
    // A failed load gives no node at all, not a blank one, so callers must test the result before
    // using it.
    EXPECT_EQ(Sprite::create("no_such_picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_EQ(Button::create("no_such_button.png"), nullptr);
}

TEST(SceneGraph, SpriteSheetRectanglesParse) {
    struct Case {
        const char* text;
        bool ok;
        Rect rect;
    };
    // Blanks are allowed around each part. A lone pair such as {1.5,2} is read as an origin with
    // size zero, while a size that lacks its second number is refused.
    for (const Case& c : {Case{"{{2,4},{100,50}}", true, Rect(2, 4, 100, 50)},
                          Case{" { { 0 , 0 } , { 768 , 1024 } } ", true, Rect(0, 0, 768, 1024)},
                          Case{"{1.5,2}", true, Rect(1.5f, 2, 0, 0)},
                          Case{"{{1,2},{3}}", false, Rect()}, Case{"", false, Rect()}}) {
        Rect r;
        EXPECT_EQ(parseRectString(c.text, r), c.ok) << c.text;
        // On failure only the returned flag is checked; what the rectangle then holds is left
        // open.
        if (c.ok) {
            EXPECT_EQ(r, c.rect) << c.text;
        }
    }
}

TEST(SceneGraph, LabelMeasuresWithoutABackendAndRendersWithOne) {
    Harness h;
    Label* l = Label::createWithTTF("GAME OVER", "missing.ttf", 92);
    // Without a text renderer the size is estimated: 9 characters at 0.6 of the font size give
    // 496.8 wide, and one line at 1.2 times the size gives 110.4 high.
    EXPECT_NEAR(l->getContentSize().width, 9 * 0.6f * 92, 1e-3);
    EXPECT_NEAR(l->getContentSize().height, 1.2f * 92, 1e-3);
    l->setString("ab\n上記");
    // The two CJK characters count a full font size each, 184 in all, against 110.4 for "ab". The
    // widest line sets the width, and the height counts both lines.
    EXPECT_NEAR(l->getContentSize().width, 2 * 92.0f, 1e-3);  // the wider, CJK line
    EXPECT_NEAR(l->getContentSize().height, 2 * 1.2f * 92, 1e-3);

    // The service table is shared by the whole program, so the old hook is kept and put back at
    // the end. The replacement refers to a local string and must not outlive this test.
    auto saved = mediaServices().renderText;
    std::string asked;
    mediaServices().renderText = [&](const std::string& text, const std::string&, float,
                                     int) -> TexturePtr {
        asked = text;
        Image img;
        img.width = 40;
        img.height = 10;
        img.rgba.assign(40 * 10 * 4, 255);
        // The scale of 0.5 turns the 40 x 10 pixels into 20 x 5 points, the size the label must
        // then report.
        return std::make_shared<Texture>(img, "text", 0.5f);
    };
    // Changing the text is what makes the label ask for a new picture; installing the hook alone
    // does not touch the measured size from before.
    l->setString("1/5");
    EXPECT_EQ(asked, "1/5");
    EXPECT_EQ(l->getContentSize(), Size(20, 5));
    mediaServices().renderText = saved;
}

TEST(SceneGraph, RenderTextureWithoutARendererSavesThroughTheEncoder) {
    Harness h;
    auto savedEncoder = mediaServices().encodePng;
    // Writes the picture's size in place of real PNG data, so the saved file can be checked as
    // plain text.
    mediaServices().encodePng = [](const Image& img, std::string& out) {
        out = "PNG" + std::to_string(img.width) + "x" + std::to_string(img.height);
        return true;
    };
    std::string dir = ::testing::TempDir() + "rt_test/";
    FileUtils::getInstance().setWritablePath(dir);
    RenderTexture* rt = RenderTexture::create(576, 1024);
    rt->retain();  // kept past the frame, which would otherwise free it
    rt->begin();
    rt->end();
    std::string reported = "not called";
    // The return value is available at once, while the callback with the full path waits for the
    // next frame.
    EXPECT_TRUE(rt->saveToFile("screenshot.png", true,
                               [&](RenderTexture*, const std::string& p) { reported = p; }));
    EXPECT_EQ(reported, "not called");  // reported on the next frame
    h.step();
    EXPECT_EQ(reported, dir + "screenshot.png");
    // The file holds what the encoder produced, with the size the texture was created at, although
    // nothing was drawn between begin and end.
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(reported), "PNG576x1024");
    // With no encoder installed, saving must report failure through its return value.
    mediaServices().encodePng = nullptr;
    EXPECT_FALSE(rt->saveToFile("fail.png"));
    mediaServices().encodePng = savedEncoder;
    // Gives back the reference taken above, after the last use of the texture.
    rt->release();
}

namespace {

// Decodes "WxH" into a white picture of that size, standing in for the media backend.
bool fakeDecode(const std::string& bytes, Image& out, std::string&) {
    int w = 0, h = 0;
    // Both numbers must be found; anything else is reported as a picture that cannot be decoded.
    if (std::sscanf(bytes.c_str(), "%dx%d", &w, &h) != 2)
        return false;
    out.width = w;
    out.height = h;
    // Widening to size_t first keeps the product from overflowing int. Four bytes of 255 for each
    // pixel make opaque white.
    out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    return true;
}

struct MediaFixture : ::testing::Test {
    Harness h;
    // Named after the running test, so the tests of this fixture do not see each other's files.
    std::string dir = ::testing::TempDir() + "engine_media_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    decltype(mediaServices().decodeImage) savedDecoder = mediaServices().decodeImage;
    void SetUp() override {
        mediaServices().decodeImage = fakeDecode;
        std::filesystem::create_directories(dir + "img");
        FileUtils::getInstance().setSearchPaths({dir + "img/"});
        FileUtils::writeFileAtomically(dir + "img/Sheet.png", "300x100");
        FileUtils::writeFileAtomically(dir + "img/Btn.png", "30x30");
    }
    void TearDown() override {
        mediaServices().decodeImage = savedDecoder;
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().setSearchPaths({});
    }
};

}  // namespace

TEST_F(MediaFixture, SpriteSheetFramesLoadThroughTheSearchPaths) {
    ValueMap frames;
    // Frames may give their rectangle under "frame", under "textureRect" or as four separate
    // numbers; the entries below use each form.
    frames["Help-01.png"] = ValueMap{{"frame", "{{0,0},{100,100}}"}};
    frames["Help-02.png"] = ValueMap{{"textureRect", "{{100,0},{200,100}}"}};
    frames["broken.png"] = ValueMap{{"frame", "nonsense"}};
    // Rectangles no picture has: left out at load, never handed to a renderer.
    const char* outside[] = {"{{0,0},{1e30,100}}", "{{inf,0},{10,10}}", "{{0,nan},{10,10}}",
                             "{{-50,0},{10,10}}",  "{{0,0},{-10,10}}",  "{{250,0},{60,100}}"};
    // The last rectangle in the list looks ordinary but runs from 250 to 310 in a picture 300
    // wide. The others are negative, infinite, not a number or far too large.
    for (const char* r : outside) frames[std::string("outside ") + r] = ValueMap{{"frame", r}};
    frames["numbers"] = ValueMap{{"x", 0}, {"y", 0}, {"width", 1e30}, {"height", 5}};
    ValueMap sheet{{"frames", frames}, {"metadata", ValueMap{{"textureFileName", "Sheet.png"}}}};
    ASSERT_TRUE(FileUtils::getInstance().writeValueMapToFile(sheet, dir + "img/Help.plist"));

    // Loading succeeds as a whole even though most of the entries are unusable; those are left out
    // one by one.
    EXPECT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("Help.plist"));
    Sprite* page = Sprite::createWithSpriteFrameName("Help-02.png");
    ASSERT_NE(page, nullptr);
    // This frame ends at 100 + 200 = 300, exactly on the sheet's edge, which still counts as
    // inside.
    EXPECT_EQ(page->getContentSize(), Size(200, 100));
    EXPECT_EQ(page->getImageName(), "Help-02.png");
    EXPECT_EQ(Sprite::createWithSpriteFrameName("broken.png"), nullptr);
    for (const char* r : outside)
        EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName(std::string("outside ") + r),
                  nullptr)
            << r;
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("numbers"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("Missing.plist"));

    Sprite* file = Sprite::create("Btn.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(30, 30));
    // Asking for the same name again returns the texture already loaded, not a second copy.
    EXPECT_EQ(TextureCache::getInstance().addImage("Btn.png"), file->getTexture());
}

// A scene that is replaced, at once or at the end of a cross-fade, takes with it (a frame later)
// the pictures only it showed, under every name they were asked by; pictures preloaded, pixels
// registered under a key and pictures the new scene shows stay. A picture gone is read again when
// asked.
TEST_F(MediaFixture, ReplacedScenesLetGoOfThePicturesOnlyTheyShowed) {
    auto& cache = TextureCache::getInstance();
    for (const char* name : {"Gone.png", "Kept.png", "Shared.png"})
        FileUtils::writeFileAtomically(dir + "img/" + name, "8x8");
    for (bool crossFade : {false, true}) {
        // Each pass starts with an empty cache, so the second cannot pass on pictures left by the
        // first.
        cache.removeAllTextures();
        cache.preload({"Kept.png"});
        // Finishes the preload before the scene is built, so "Kept.png" is already in the cache as
        // a preloaded picture when the sprite asks for it.
        cache.finishPreloads(true);
        Image pixels;
        pixels.width = pixels.height = 1;
        pixels.rgba.assign(4, 255);
        // Comes from pixels and has no file to be read from again, so losing it with a scene would
        // be final.
        cache.addImage(pixels, "made");
        Scene* first = Scene::create();
        for (const char* name : {"Gone.png", "Kept.png", "Shared.png"})
            first->addChild(Sprite::create(name));
        // The same file asked for by its full path. Both names must be gone later, or the texture
        // would stay alive under the one left behind.
        ASSERT_NE(cache.addImage(dir + "img/Gone.png"), nullptr);  // a second name
        Director::getInstance()->runWithScene(first);
        h.step();
        Scene* second = Scene::create();
        second->addChild(Sprite::create("Shared.png"));
        // The cast gives both branches the same pointer type, which the conditional operator
        // needs.
        Director::getInstance()->replaceScene(
            crossFade ? static_cast<Scene*>(TransitionCrossFade::create(0.5f, second)) : second);
        h.step();
        if (crossFade) {
            EXPECT_NE(cache.getTextureForKey("Gone.png"), nullptr) << "still fading out";
            // Longer than the 0.5 s fade, which leaves time for the later frame on which the
            // pictures are let go.
            h.advance(1);
        } else {
            // Not on the frame that draws the new scene first: on the next.
            EXPECT_NE(cache.getTextureForKey("Gone.png"), nullptr) << "the change's own frame";
            h.step();
        }
        const char* how = crossFade ? "cross-fade" : "at once";
        EXPECT_EQ(cache.getTextureForKey("Gone.png"), nullptr) << how;
        EXPECT_EQ(cache.getTextureForKey(dir + "img/Gone.png"), nullptr) << how;
        for (const char* stays : {"Kept.png", "Shared.png", "made"})
            EXPECT_NE(cache.getTextureForKey(stays), nullptr) << stays << ", " << how;
        // Letting go is not final for a picture from a file: the next request reads it again.
        EXPECT_NE(cache.addImage("Gone.png"), nullptr) << how;
    }
}

TEST_F(MediaFixture, NineSliceButtonKeepsItsCornersAndStretchesTheRest) {
    RecordingRenderer r;
    h.setRenderer(&r);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Button* b = Button::create("Btn.png");
    ASSERT_NE(b, nullptr);
    b->setScale9Enabled(true);
    // In the 30 x 30 picture this centre leaves a border of 5 pixels on each side.
    b->setCapInsets(Rect(5, 5, 20, 20));
    b->setContentSize({200, 60});
    b->setAnchorPoint({0, 0});
    scene->addChild(b);
    h.step();
    // One quad for each part of a 3 x 3 grid, row by row from the top left, so 0 and 8 are
    // opposite corners and 4 is the middle.
    ASSERT_EQ(r.quads.size(), 9u);
    // Top-left corner: 5 x 5 points at the top, from the picture's top-left pixels.
    EXPECT_EQ(r.quads[0].world, Rect(0, 55, 5, 5));
    // World coordinates grow upwards and picture pixels downwards: the top row is at y = 60 - 5 =
    // 55 in the world but at 0 in the picture.
    EXPECT_EQ(r.quads[0].srcPixels, Rect(0, 0, 5, 5));
    // Middle: everything between the insets.
    EXPECT_EQ(r.quads[4].world, Rect(5, 5, 190, 50));
    // The middle is stretched from 20 x 20 pixels to what the borders leave free, 200 - 10 by 60 -
    // 10.
    EXPECT_EQ(r.quads[4].srcPixels, Rect(5, 5, 20, 20));
    // Bottom-right corner.
    EXPECT_EQ(r.quads[8].world, Rect(195, 0, 5, 5));
    // The corner keeps its 5 x 5 size and is taken from the picture's far corner, at 30 - 5 = 25.
    EXPECT_EQ(r.quads[8].srcPixels, Rect(25, 25, 5, 5));
    // The recorder is a local object and the harness belongs to the fixture, so the pointer is
    // cleared before the recorder goes away.
    h.setRenderer(nullptr);
}
