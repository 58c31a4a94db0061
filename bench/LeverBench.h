// SPDX-License-Identifier: MIT
#pragma once
// What the lever benchmarks share: the game's folders over a scratch data folder, and a game
// scene in the 1/2 mode at lever setting 5 whose flag table never hits, so a held lever plays
// game after game with no freeze to interrupt it.
#include <filesystem>
#include <memory>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/play/GameScene.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

inline void useGameFolders(const std::filesystem::path& dataDir) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    mk::sdl::installMediaServices();
    auto& files = mk::FileUtils::getInstance();
    files.setWritablePath(dataDir.string());
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({});
    for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
}

struct NoHitLever {
    std::unique_ptr<mk::Harness> harness;
    GameScene* game = nullptr;
    mk::Vec2 lever;
};

inline NoHitLever startNoHitLever(SaveStore* store) {
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 1);
    store->setInt(savekey::kSettingsRecord, savekey::kLeverSetting, 5);
    AudioManager::deleteInstance();
    NoHitLever out;
    out.harness = std::make_unique<mk::Harness>();
    mk::Director::getInstance()->runWithScene(GameScene::createScene());
    out.harness->step();
    for (mk::Node* child : mk::Director::getInstance()->getRunningScene()->getChildren())
        if ((out.game = dynamic_cast<GameScene*>(child)))
            break;
    out.game->getDraw().flagTable.assign(FlagDraw::kTableSize, 0);
    out.lever = mk::Harness::centreOf(out.game->getLeverArea());
    return out;
}
