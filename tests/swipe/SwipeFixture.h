#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/backend/sdl/SoftwareRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"

// The real asset tree and audio list, a fresh store in a temp data directory, an application
// object for links, and a plain scene whose layer plays the owner (the game scene). Touches
// that reach the owner got past every view above it.
class SwipeTest : public ::testing::Test {
protected:
    struct TestApp : mk::Application {
        bool applicationDidFinishLaunching() override { return true; }
    };

    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-swipe-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        mk::sdl::installMediaServices();
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dataDir_.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        files.setSearchPaths({});
        for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
        Singleton::resetForTests();
        store = Singleton::getInstance();
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        AudioManager::getInstance()->readAudioListFile("audio.json");
        harness = std::make_unique<mk::Harness>();
        traceSink_ = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
        mk::Scene* scene = mk::Scene::create();
        owner = mk::Layer::create();
        scene->addChild(owner);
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
        AudioManager::deleteInstance();
        Singleton::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // Sound effects played since the last call, by their file's stem ("Turbo_ON").
    std::vector<std::string> takeSounds() {
        std::vector<std::string> out;
        for (std::size_t i = soundsSeen_; i < events.size(); ++i) {
            if (events[i].kind != "audio.play")
                continue;
            out.push_back(std::filesystem::path(mk::stringAt(events[i].fields, "file")).stem());
        }
        soundsSeen_ = events.size();
        return out;
    }

    std::vector<std::string> linksOpened() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == "openLink")
                out.push_back(mk::stringAt(e.fields, "url"));
        return out;
    }

    // The texts of every label below `root`, in drawing order.
    static std::vector<std::string> texts(const mk::Node* root) {
        std::vector<std::string> out;
        for (const mk::Node* child : root->getChildren()) {
            if (auto* label = dynamic_cast<const mk::Label*>(child))
                out.push_back(label->getString());
            for (auto& t : texts(child)) out.push_back(t);
        }
        return out;
    }

    // Draws the running scene with the software renderer and writes it as a PNG into the
    // build tree, for a look at the layout.
    void shot(const std::string& file) {
        mk::sdl::SoftwareRenderer renderer(576, 1024);
        harness->setRenderer(&renderer);
        harness->step();
        harness->setRenderer(nullptr);
        std::string png;
        ASSERT_TRUE(mk::mediaServices().encodePng(renderer.readPixels(), png));
        std::ofstream(std::string(MK_BINARY_DIR) + "/" + file, std::ios::binary) << png;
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
    std::size_t soundsSeen_ = 0;
};
