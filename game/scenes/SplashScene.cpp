// SPDX-License-Identifier: MIT
#include "game/scenes/SplashScene.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/savedata/SaveStore.h"
#include "game/scenes/TitleScene.h"
#include "game/screen/Surround.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

namespace {

constexpr float kSplashSeconds = 1.5f;
constexpr const char* kSplashPicture = "Default-768x1024.png";

// The pictures the title and play show at once, with the scale they are drawn at. The splash
// waits 1.5 s anyway: meanwhile it decodes them and has each drawn once, one a frame, hidden
// under the splash picture, so that neither the title's arrival nor the title's START stalls
// on decoding them or on making the renderer's copies of them.
struct WarmPicture {
    const char* name;
    float scale;
    // Drawn between pixels there (the dock's middle buttons, the lever at rest), where the
    // renderer needs the whole picture and not only its halved copy: prepared the same way, or
    // the scene's first frame would decode it again.
    bool offGrid = false;
};
constexpr WarmPicture kWarmPictures[] = {
    {"Title_Image_Bg.png", 1},           {"Image_Logo.png", 0.5f},
    {"Title_Image_Surround_L.png", 2},   {"Title_Image_Surround_R.png", 2},
    {"Btn_Menu_Start.png", 0.5f},        {"Btn_Menu_Mode.png", 0.5f},
    {"Btn_Menu_Data.png", 0.5f},         {"Btn_Dock_Twitter.png", 0.5f},
    {"Btn_Dock_Review.png", 0.5f, true}, {"Btn_Dock_Config.png", 0.5f, true},
    {"Btn_Dock_Web.png", 0.5f, true},    {"Btn_Dock_App.png", 0.5f, true},
    {"Btn_Dock_Help.png", 0.5f},         {"Bg_Password.png", 0.5f},
    {"Image_Bg_Lever.png", 0.5f},        {"Image_Bg_Degital.png", 1},
    {"Image_Bnr_Area.png", 0.5f},        {"Image_Lever.png", 0.5f, true},
    {"Game_Surround_L.png", 2},          {"Game_Surround_R.png", 2},
    {"Game_Surround_T.png", 2},          {"Game_Surround_B.png", 2},
    {"Image_Swipe_Trigger.png", 0.5f},   {"Lever_Area.png", 0.5f},
};

// The fonts and sizes the title's and play's labels are set in, with a text of the kind they
// show (digits make a counter's strip): opening a font at a size and making a strip take a
// frame's worth of time or more, which the splash has to spare and the scene changes do not.
struct WarmText {
    const char* font;
    float size;
    const char* text;
};
constexpr WarmText kWarmTexts[] = {
    {"Bodoni72-Book.ttf", 28, "Mode"},    {"Virgo-Regular.ttf", 28.4f, "TURBO"},
    {"DigitalCNT-Regular.ttf", 22, "0"},  {"DigitalCNT-Regular.ttf", 92, "0"},
    {"Bodoni72-Book.ttf", 25.5f, "Mode"},
};

// The title's and play's pictures, in the order the splash prepares them, so that each is
// decoded by the time its turn comes. They are decoded on worker threads from the splash's
// second frame on, and all are in before the title.
std::vector<std::string> preloadedPictures() {
    std::vector<std::string> names;
    for (const WarmPicture& p : kWarmPictures) names.emplace_back(p.name);
    return names;
}

// The frames of the freeze animation and those of the stop animation: loaded into the cache too,
// but decoded only a few at a time, ahead of their turn, while an animation plays them (15
// full-screen frames held at once would be 45 MiB).
std::vector<std::string> animationFrames() {
    std::vector<std::string> names;
    char name[32];
    for (int i = 0; i <= 6; ++i) {
        std::snprintf(name, sizeof name, "MovrikAnime%03d.png", i);
        names.emplace_back(name);
    }
    for (int i = 0; i <= 7; ++i) {
        std::snprintf(name, sizeof name, "StopAnime%03d.png", i);
        names.emplace_back(name);
    }
    return names;
}

std::function<double()>& shownBefore() {
    static std::function<double()> seconds;
    return seconds;
}

}  // namespace

void SplashScene::setShownBefore(std::function<double()> seconds) {
    shownBefore() = std::move(seconds);
}

mk::Scene* SplashScene::createScene() {
    mk::Scene* scene = mk::Scene::create();
    if (SplashScene* layer = SplashScene::create())
        scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() {
    return mk::createNode<SplashScene>();
}

std::vector<std::string> SplashScene::firstPictures() {
    // Asked for before the game sets its search paths: named by their place in the assets.
    return {std::string("res/") + kSplashPicture};
}

std::string SplashScene::versionText() {
    mk::Application* app = mk::Application::getInstance();
    return std::string("ver.") + (app ? app->getVersion() : std::string(MK_VERSION));
}

bool SplashScene::init() {
    if (!mk::Layer::init())
        return false;

    SaveStore::getInstance();
    voice::say(text::tr("voice.splash"));
    visibleSize = mk::Director::getInstance()->getVisibleSize();

    if (mk::Sprite* splash = mk::Sprite::create(kSplashPicture)) {
        splash->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        addChild(splash, 0);
        // Around the art, the cabinet it is painted on: above and below it on a tall phone, to
        // its sides in landscape.
        const mk::Size art = splash->getContentSize();
        if (view::Surround* surround = view::Surround::create(
                "Default_Surround", mk::Rect(0, 0, art.width, art.height), true))
            splash->addChild(surround, -1);
    }

    mk::Label* version = mk::Label::createWithTTF(versionText(), "Bodoni72-Book.ttf", 24);
    version->setTextColor(mk::Color4B(255, 255, 255, 255));
    version->setOpacity(204);
    version->setPosition(getContentSize().width / 2 - 2, 48);
    version->setName("LABEL_VERSION");
    addChild(version, 1);

    schedule([this](float) { warmNext(); }, 0, "SplashScene.warm");

    const double shown = shownBefore() ? std::max(0.0, shownBefore()()) : 0.0;
    scheduleOnce([this](float) { leave(); },
                 static_cast<float>(std::max(0.0, kSplashSeconds - shown)), "SplashScene.title");
    return true;
}

void SplashScene::leave() {
    // The title is laid out in its fonts: should they still be on their way, the splash stays
    // until they are here, and waits as a screen waits for its pictures (see draw).
    if (mk::FileUtils::getInstance().isArrivingBelow("fonts", ".ttf")) {
        if (!waitingForFonts_) {
            waitingForFonts_ = true;
            schedule([this](float) { leave(); }, 0, "SplashScene.fonts");
        }
        return;
    }
    if (waitingForFonts_)
        unschedule("SplashScene.fonts");
    waitingForFonts_ = false;
    mk::TextureCache::getInstance().finishPreloads(true);
    mk::Director::getInstance()->replaceScene(TitleScene::createScene());
}

void SplashScene::draw(mk::Renderer& renderer, const mk::AffineTransform& toWorld,
                       mk::Color4B color) {
    // Timers are held while a frame notes this, the one that leaves too: once the fonts are
    // here the frame notes nothing and the next one leaves.
    if (waitingForFonts_ && mk::FileUtils::getInstance().isArrivingBelow("fonts", ".ttf"))
        mk::TextureCache::getInstance().noteAwaitedDrawn();
    mk::Layer::draw(renderer, toWorld, color);
}

void SplashScene::warmNext() {
    // The first frame shows the splash as soon as it can, with no decoding beside it to slow it
    // down (nor the renderer a window makes while the scene is made); the decoding starts on
    // the second frame, and preparing on the third.
    if (++splashFrames_ == 1)
        return;
    if (splashFrames_ == 2) {
        mk::TextureCache::getInstance().preload(preloadedPictures());
        mk::TextureCache::getInstance().preloadFrames(animationFrames());
        return;
    }
    // Pictures decoded so far become textures here, on the main thread.
    mk::TextureCache::getInstance().finishPreloads(false);
    if (warmSprite_) {
        warmSprite_->removeFromParent();
        warmSprite_ = nullptr;
    }
    if (warmed_ >= std::size(kWarmPictures)) {
        const std::size_t t = warmed_++ - std::size(kWarmPictures);
        if (t < std::size(kWarmTexts))
            mk::Label::createWithTTF(kWarmTexts[t].text, kWarmTexts[t].font, kWarmTexts[t].size);
        else
            unschedule("SplashScene.warm");
        return;
    }
    const WarmPicture& p = kWarmPictures[warmed_++];
    // A picture still on its way (a browser page fetches play's after the first frame) is
    // prepared when it comes; drawing it here would only hold the splash until then.
    auto& files = mk::FileUtils::getInstance();
    if (files.isArriving(files.fullPathForFilename(p.name)))
        return;
    warmSprite_ = mk::Sprite::create(p.name);
    if (!warmSprite_)
        return;
    warmSprite_->setScale(p.scale);
    warmSprite_->setOpacity(1);  // drawn, so the renderer prepares it, yet never seen
    const float off = p.offGrid ? 0.3f : 0;
    warmSprite_->setPosition(visibleSize.width / 2 + off, visibleSize.height / 2 + off);
    addChild(warmSprite_, -1);
}
