#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
#include "game/savedata/Singleton.h"

// A harness with the real asset tree, a fresh data directory and a fresh store, and a plain
// scene with one layer that plays the owner of the view under test. Trace events are kept so
// tests can see links opened, saves written and the app ending.
class ViewTest : public ::testing::Test {
protected:
    // The views open links through the application object, as the game does.
    struct TestApp : mk::Application {
        bool applicationDidFinishLaunching() override { return true; }
    };

    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-views-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        mk::sdl::installMediaServices();  // pictures decode, so buttons have their sizes
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dataDir_.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        files.setSearchPaths({});
        for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
        Singleton::resetForTests();
        store = Singleton::getInstance();
        harness = std::make_unique<mk::Harness>();
        traceSink_ = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
        mk::Scene* scene = mk::Scene::create();
        owner = mk::Layer::create();
        scene->addChild(owner);
        // Whatever reaches the owner got past the view under test.
        auto* below = mk::EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](mk::Touch*, mk::Event*) {
            ++touchesBelow;
            return true;
        };
        owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, owner);
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
    }

    void TearDown() override {
        mk::removeTraceSink(traceSink_);
        harness.reset();
        Singleton::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    int countEvents(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }

    std::string saveFileBytes() const {
        std::ifstream in(Singleton::filePath(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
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
