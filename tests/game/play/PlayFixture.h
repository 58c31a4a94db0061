// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/platform/SocialShare.h"
#include "game/play/GameScene.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "tests/support/GameFixture.h"

// The game fixture with the audio list and the share state cleared, and helpers that start
// play and work the lever.
class PlayTest : public GameTest {
protected:
    PlayTest() : GameTest("play") {}

    void setUpServices() override {
        loadAudioList("audio.json");
        SocialShare::reset();
    }
    void tearDownServices() override { SocialShare::reset(); }

    // A fresh start: no scene, a fresh store (read from the save file on disk, if any).
    void restart() {
        harness.reset();  // ends the scenes that still point at the old store
        SaveStore::resetForTests();
        store = SaveStore::getInstance();
        harness = std::make_unique<mk::Harness>();
    }
    // Deletes the save file, then restarts.
    void restartFresh() {
        std::filesystem::remove(SaveStore::filePath());
        restart();
    }

    // Starts play in the mode, as the title's start button does.
    GameScene* startGame(int mode) {
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, mode);
        mk::Scene* scene = GameScene::createScene();
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
        return gameScene();
    }
    GameScene* gameScene() const { return contentOf<GameScene>(); }
    // Every game plain, or every game a hit.
    void fixTable(GameScene* game, std::int32_t entry) {
        game->getDraw().flagTable.assign(FlagDraw::kTableSize, entry);
    }
    mk::Vec2 lever() const { return mk::Harness::centreOf(gameScene()->getLeverArea()); }
    void hold(double seconds) {
        harness->touchDown(lever());
        harness->advance(seconds);
    }
    void release() { harness->touchUp(lever()); }

    // Sounds played from a file whose name contains `soundFile`.
    int plays(const std::string& soundFile) const { return countEvents("audio.play", soundFile); }
    // Games played in the mode, as its record counts them.
    std::int64_t games(int mode) const {
        return store->getInt64(catalog::recordIndex(mode), savekey::kTotalGames);
    }
};
