/*
 * Sets up a small running game for each help test and clears it away afterwards. SetUp points the
 * process-wide file, store and audio objects at a new directory, then starts the harness and runs
 * a scene with one layer; TearDown ends the harness before it drops the audio manager and the
 * store. A trace sink fills `events`, and countEvents() and openedLinks() work out their answers
 * from that list on each call, so they cover everything since the sink was added.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/Singleton.h"

// The real asset tree with picture decoding and text, a fresh data directory and store, the
// recording audio backend with the game's audio list, and links recorded rather than followed.
// `owner` is a plain layer that plays the title; `touchesBelow` counts what got past the view.
class HelpTest : public ::testing::Test {
protected:
    struct TestApp : mk::Application {
        bool applicationDidFinishLaunching() override { return true; }
    };

    void SetUp() override {
        // The process id keeps programs that run at the same time apart, and the test name
        // separates tests within one program. Clearing the path first removes what an interrupted
        // run with the same id may have left.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-help-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        mk::sdl::installMediaServices();
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dataDir_.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        // The file object outlives a single test, so the list is emptied before the paths are
        // added; without this, paths set by an earlier test would still be searched.
        files.setSearchPaths({});
        for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
        Singleton::resetForTests();
        store = Singleton::getInstance();
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        AudioManager::getInstance()->readAudioListFile("data/audio.json");
        mk::Application::setOpenUrlHandler([](const std::string&) { return true; });
        // Added before the harness, so events sent while the harness starts and the first scene
        // runs are counted too.
        traceSink_ = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
        harness = std::make_unique<mk::Harness>();

        mk::Scene* scene = mk::Scene::create();
        owner = mk::Layer::create();
        scene->addChild(owner);
        auto* below = mk::EventListenerTouchOneByOne::create();
        // Only the start of a touch is counted; moves and ends leave the number alone.
        below->onTouchBegan = [this](mk::Touch*, mk::Event*) {
            ++touchesBelow;
            return true;
        };
        owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, owner);
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
    }

    void TearDown() override {
        // The sink's lambda holds `this`, so it must be removed before the fixture goes. Removing
        // it first also keeps events of the shutdown itself out of `events`.
        mk::removeTraceSink(traceSink_);
        harness.reset();
        // The handler is set on the class, not on `app`, so it would otherwise stay in force for
        // the next test.
        mk::Application::setOpenUrlHandler(nullptr);
        AudioManager::deleteInstance();
        Singleton::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // Events of that kind, optionally only those whose "file" (or "url") contains `has`.
    int countEvents(const std::string& kind, const std::string& has = "") const {
        int n = 0;
        for (const auto& e : events) {
            if (e.kind != kind)
                continue;
            const std::string field =
                mk::stringAt(e.fields, "file") + mk::stringAt(e.fields, "url");
            // The condition adds 1 or 0. With an empty `has`, each event of the kind counts; with
            // "help", a file "se/help_open.ogg" adds 1 and "se/close.ogg" adds 0.
            n += has.empty() || field.find(has) != std::string::npos;
        }
        return n;
    }
    // Links come in the order they were opened, and one opened twice is listed twice.
    std::vector<std::string> openedLinks() const {
        std::vector<std::string> urls;
        for (const auto& e : events)
            if (e.kind == "openLink")
                urls.push_back(mk::stringAt(e.fields, "url"));
        return urls;
    }

    TestApp app;
    std::unique_ptr<mk::Harness> harness;
    Singleton* store = nullptr;
    mk::Layer* owner = nullptr;
    std::vector<mk::TraceEvent> events;
    int touchesBelow = 0;

private:
    std::filesystem::path dataDir_;
    int traceSink_ = 0;
};
