// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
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
#include "game/app/AppController.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Overlay.h"
#include "game/text/Text.h"

// What every game test stands on: the real asset tree with picture decoding and text, a fresh
// data directory and store, a trace of every call across the platform edge, and a harness.
// Each area's fixture adds its own services in setUpServices() (they are in place before the
// harness starts) and ends them in tearDownServices() (after the harness has ended).
class GameTest : public ::testing::Test {
protected:
    // An application object only so that links can be opened; they are recorded, not followed.
    struct LinkApp : mk::Application {
        bool applicationDidFinishLaunching() override { return true; }
    };

    // `area` names the data directory, so that test programs running at once never share one.
    explicit GameTest(std::string area) : area_(std::move(area)) {}

    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-" + area_ + "-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        mk::sdl::installMediaServices();  // pictures decode, so buttons have their sizes
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dataDir_.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        files.setSearchPaths({});
        for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
        // Every test starts in the default language, whatever one before it chose.
        files.setVariantFolder("");
        text::setCurrent(text::kDefaultLanguage);
        SaveStore::resetForTests();
        store = SaveStore::getInstance();
        AppController::installDestinations();
        view::setBackKey(true);  // as a fresh start has it
        setUpServices();
        traceSink_ = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
        harness = std::make_unique<mk::Harness>(harnessOptions);
    }

    void TearDown() override {
        mk::removeTraceSink(traceSink_);
        harness.reset();
        tearDownServices();
        if (audioLoaded_)
            AudioManager::deleteInstance();
        SaveStore::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    virtual void setUpServices() {}
    virtual void tearDownServices() {}

    // The recording audio backend with the game's audio list; ended with the test.
    void loadAudioList(const std::string& file) {
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        AudioManager::getInstance()->readAudioListFile(file);
        audioLoaded_ = true;
    }

    // A plain scene whose one layer, `owner`, plays the owner of the view under test; whatever
    // reaches the owner's own listener got past every view above it (`touchesBelow`).
    mk::Scene* makeOwnerScene() {
        mk::Scene* scene = mk::Scene::create();
        owner = mk::Layer::create();
        scene->addChild(owner);
        auto* below = mk::EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](mk::Touch*, mk::Event*) {
            ++touchesBelow;
            return true;
        };
        owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, owner);
        return scene;
    }
    void runOwnerScene() {
        mk::Director::getInstance()->runWithScene(makeOwnerScene());
        harness->step();
    }

    // The running scene's first direct child of that type (the scene's content layer).
    template <class T>
    T* contentOf() const {
        mk::Scene* scene = mk::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        for (mk::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child))
                return layer;
        return nullptr;
    }

    // Events of that kind, optionally only those whose "file" contains `fileHas`.
    int countEvents(const std::string& kind, const std::string& fileHas = "") const {
        int n = 0;
        for (const auto& e : events)
            if (e.kind == kind &&
                (fileHas.empty() ||
                 mk::stringAt(e.fields, "file").find(fileHas) != std::string::npos))
                ++n;
        return n;
    }
    // Sounds played from exactly that file.
    int soundsPlayed(const std::string& file) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == "audio.play" && mk::stringAt(e.fields, "file") == file;
        return n;
    }
    std::vector<std::string> linksOpened() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == "openLink")
                out.push_back(mk::stringAt(e.fields, "url"));
        return out;
    }

    std::string saveFileBytes() const {
        std::ifstream in(SaveStore::filePath(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Every label below `root`, depth first in drawing order.
    static std::vector<mk::Label*> labelsBelow(const mk::Node* root) {
        std::vector<mk::Label*> out;
        std::function<void(const mk::Node*)> walk = [&](const mk::Node* n) {
            for (mk::Node* child : n->getChildren()) {
                if (auto* label = dynamic_cast<mk::Label*>(child))
                    out.push_back(label);
                walk(child);
            }
        };
        walk(root);
        return out;
    }
    static std::vector<std::string> textsBelow(const mk::Node* root) {
        std::vector<std::string> out;
        for (mk::Label* label : labelsBelow(root)) out.push_back(label->getString());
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

    mk::HarnessOptions harnessOptions;  // set before SetUp to start the clocks elsewhere
    std::unique_ptr<mk::Harness> harness;
    SaveStore* store = nullptr;
    std::vector<mk::TraceEvent> events;
    mk::Layer* owner = nullptr;
    int touchesBelow = 0;

private:
    std::string area_;
    std::filesystem::path dataDir_;
    int traceSink_ = 0;
    bool audioLoaded_ = false;
};
