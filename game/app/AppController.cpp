// SPDX-License-Identifier: MIT
#include "game/app/AppController.h"

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/ui/KeyFocus.h"
#include "game/app/GameSetup.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/play/GameScene.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/TitleScene.h"
#include "game/screen/GameLanguage.h"
#include "game/screen/Navigation.h"

namespace {
constexpr double kFrameInterval = 1.0 / 45;
}  // namespace

const char* const AppController::kPreloadedSe[19] = {
    "Movrik_SE_000", "Movrik_SE_001", "Movrik_SE_002", "SE_Puchu_000", "SE_Puchu_001",
    "SE_Puchu_002",  "SE_Puchu_003",  "SE_Puchu_004",  "Swipe_OPEN",   "Swipe_CLOSE",
    "Btn01_ON",      "Btn01_OFF",     "Btn02_ON",      "Btn02_OFF",    "Mode_OPEN",
    "Mode_CLOSE",    "Attention",     "Turbo_ON",      "Turbo_OFF",
};

AppController::AppController() = default;
AppController::~AppController() = default;

// The desktop runtime's renderer needs no context attributes (RGBA8, depth 24, stencil 8 on
// a device): nothing to request here.
void AppController::initGLContextAttrs() {}

bool AppController::applicationDidFinishLaunching() {
    // The runtime has made the view (window or harness) before it calls us.
    mk::Director* director = mk::Director::getInstance();
    const mk::Size design = gameAppSetup().designSize;
    director->setDesignResolution(design.width, design.height);
    director->setSafeWidth(gameAppSetup().safeWidth);
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // Every menu by the keyboard and pads, not only the lever.
    mk::KeyFocus::install();

    // The first access loads "Data_Mode.plist" or writes a fresh one, before any scene runs.
    SaveStore* store = SaveStore::getInstance();
    SaveStore::startAutosave(*director->getScheduler());

    auto& files = mk::FileUtils::getInstance();
    for (const char* path : kAssetSearchPaths) files.addSearchPath(path);
    gamelanguage::use(gamelanguage::saved(store));

    AudioManager* audio = AudioManager::getInstance();
    audio->readAudioListFile("data/audio.json");
    for (const char* name : kPreloadedSe) audio->preloadSe(name);

    installDestinations();
    director->runWithScene(createFirstScene());
    return true;
}

void AppController::installDestinations() {
    navigation::setDestinations(
        {.title = &TitleScene::createScene, .play = &GameScene::createScene});
}

mk::Scene* AppController::createFirstScene() {
    return SplashScene::createScene();
}

void AppController::applicationDidEnterBackground() {
    mk::Director::getInstance()->stopAnimation();
    AudioManager::getInstance()->pauseBgm(0);
    // A process killed in the background must lose nothing that was in memory.
    SaveStore::getInstance()->save();
}

void AppController::applicationWillEnterForeground() {
    mk::Director::getInstance()->startAnimation();
    AudioManager::getInstance()->resumeBgm(0);
    pickUpOutsideUnlocks();
}

void AppController::pickUpOutsideUnlocks() {
    SaveStore* store = SaveStore::getInstance();
    const bool posted = store->itemState(savekey::kItemLever5) == ItemState::Earned;
    const bool reviewed = store->itemState(savekey::kItemLever10) == ItemState::Earned;
    if (!posted && !reviewed)
        return;
    mk::Scene* scene = mk::Director::getInstance()->getCurrentScene();
    if (!scene)
        return;
    // The content layer is the one the scene was created with; overlays sit inside it.
    for (mk::Node* child : scene->getChildren()) {
        if (auto* title = dynamic_cast<TitleScene*>(child)) {
            if (posted)
                title->noReviewAfterPost();
            title->announcePending();
            return;
        }
        if (auto* game = dynamic_cast<GameScene*>(child)) {
            if (posted)
                game->noReviewAfterPost();
            game->announcePending();
            return;
        }
    }
    // Any other scene: the items stay at 1 and the next check announces them.
}
