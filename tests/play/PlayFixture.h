/*
 * Runs the real game scene under a harness that tests drive by touch and by time. SetUp prepares
 * files, store, audio and sharing but starts no scene; a test calls startGame(), works the lever
 * with hold() and release(), and then reads the outcome from the trace, the store or the save
 * file. restart() and restartFresh() replace the harness and the store in mid-test, while the
 * trace sink and the events gathered so far stay.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Director.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/platform/SocialShare.h"
#include "game/play/GameScene.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"

// The real asset tree, a fresh data directory and store, the recording audio backend, and a
// trace of everything the game did across the platform edge.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-play-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        mk::sdl::installMediaServices();
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dataDir_.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        files.setSearchPaths({});
        for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
        // The old store is dropped before the new one is fetched, so `store` points at the one the
        // game will use in this test.
        Singleton::resetForTests();
        store = Singleton::getInstance();
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        AudioManager::getInstance()->readAudioListFile("audio.json");
        SocialShare::reset();
        harness = std::make_unique<mk::Harness>();
        // Added after the harness, so events sent while the harness is being built are not in the
        // list.
        traceSink_ = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
    }

    void TearDown() override {
        mk::removeTraceSink(traceSink_);
        // The scenes end while the store and the audio manager they may use still exist; both are
        // dropped only afterwards.
        harness.reset();
        SocialShare::reset();
        AudioManager::deleteInstance();
        Singleton::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // A fresh start: no scene, a fresh store (read from the save file on disk, if any).
    void restart() {
        harness.reset();  // ends the scenes that still point at the old store
        Singleton::resetForTests();
        store = Singleton::getInstance();
        harness = std::make_unique<mk::Harness>();
    }
    // Deletes the save file, then restarts.
    void restartFresh() {
        // The file has to go before restart() makes the new store, which would otherwise read the
        // old values back. A missing file is no error: remove() then just returns false.
        std::filesystem::remove(Singleton::filePath());
        restart();
    }

    // Starts play in the mode, as the title's start button does.
    GameScene* startGame(int mode) {
        // The mode is written before the scene is created, so the game finds it in the store from
        // the start.
        store->setInt(19, "ゲームモード", mode);
        mk::Scene* scene = GameScene::createScene();
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
        return gameScene();
    }
    // The game is a direct child of the running scene, not the scene itself. The result is null
    // when no scene runs or when none of its children is a GameScene.
    GameScene* gameScene() const {
        mk::Scene* scene = mk::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        for (mk::Node* child : scene->getChildren())
            if (auto* g = dynamic_cast<GameScene*>(child))
                return g;
        return nullptr;
    }
    // Every game plain, or every game a hit.
    void fixTable(GameScene* game, std::int32_t entry) {
        // Each entry gets the same value and the table keeps its full size, so the result no
        // longer depends on which entry a draw lands on.
        game->getDraw().flagTable.assign(FlagDraw::kTableSize, entry);
    }
    mk::Vec2 lever() const { return mk::Harness::centreOf(gameScene()->getLeverArea()); }
    // The finger stays down when this returns, so a test can look at the held state; release()
    // must follow to lift it. Both need a running game, since lever() uses gameScene() without a
    // null check.
    void hold(double seconds) {
        harness->touchDown(lever());
        harness->advance(seconds);
    }
    void release() { harness->touchUp(lever()); }

    // Matches a part of the file's path, so "lever" would count both "se/lever_on.ogg" and
    // "se/lever_off.ogg".
    int plays(const std::string& soundFile) const {
        int n = 0;
        for (const auto& e : events)
            if (e.kind == "audio.play" &&
                mk::stringAt(e.fields, "file").find(soundFile) != std::string::npos)
                ++n;
        return n;
    }
    int countEvents(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    // Reads what is on disk, not what the store holds in memory. Binary mode keeps the bytes
    // unchanged, and a missing file gives an empty string.
    std::string saveFileBytes() const {
        std::ifstream in(Singleton::filePath(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Comes from the live store, so it can be checked against the game without a save having been
    // written.
    std::int64_t games(int record) const { return store->getInt64(record, "総回転数"); }

    std::unique_ptr<mk::Harness> harness;
    Singleton* store = nullptr;
    std::vector<mk::TraceEvent> events;

private:
    std::filesystem::path dataDir_;
    int traceSink_ = 0;
};
