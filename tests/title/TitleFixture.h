/*
 * Gives each test a title scene that runs in isolation on a fixed clock. Set-up points
 * process-wide services (file paths, save store, audio, link opening, sharing) at per-test state
 * before it builds the harness, and tear-down undoes this so that the next test starts fresh.
 * Tests then start the scene, step the harness, find nodes through the lookup helpers, and check
 * the collected trace events and posts.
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
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/platform/SocialShare.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"
#include "game/scenes/TitleScene.h"

// An application object only so that links can be opened; they are recorded, not followed.
class LinkOnlyApp : public mk::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
};

// A share backend that remembers the posts; the test reports their results.
class RecordingShare : public SocialShareBackend {
public:
    explicit RecordingShare(std::vector<std::string>* posts) : posts_(posts) {}
    bool isAvailable(int service) override { return service == SocialShare::kTwitter; }
    // Keeps only the image path and reports no result, so a share stays pending until the test
    // reports one.
    void post(int, const std::string&, const std::string& imagePath) override {
        posts_->push_back(imagePath);
    }

private:
    // Not owned: the vector must outlive this backend.
    std::vector<std::string>* posts_;
};

// The real asset tree with decoding and text, a fresh data directory and store, the recording
// audio backend with the game's audio list, and seeded clocks that start at `startTime()`.
class TitleTest : public ::testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC, the harness's default start.
    static constexpr std::int64_t kStart = 1700000000;

    void SetUp() override {
        // The process id and test name in the path keep test processes running at the same time
        // out of each other's files.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-title-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        mk::sdl::installMediaServices();
        auto& files = mk::FileUtils::getInstance();
        files.setWritablePath(dataDir_.string());
        files.setResourceRoot(MK_ASSETS_DIR);
        // The file utilities outlive a single test, so the list is emptied before the game's paths
        // are added again.
        files.setSearchPaths({});
        for (const char* p : kAssetSearchPaths) files.addSearchPath(p);
        Singleton::resetForTests();
        // Fetched after the reset, so the pointer refers to this test's store and not the previous
        // one's.
        store = Singleton::getInstance();
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        AudioManager::getInstance()->readAudioListFile("data/audio.json");
        mk::Application::setOpenUrlHandler([](const std::string&) { return true; });
        // The backend writes into this fixture's `posts`, so TearDown has to replace it before the
        // fixture is destroyed.
        SocialShare::setBackend(std::make_unique<RecordingShare>(&posts));
        SocialShare::reset();
        // Registered before the harness is built, so events raised during its construction are
        // kept too.
        traceSink_ = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
        mk::HarnessOptions options;
        options.startUnixSeconds = kStart;
        harness = std::make_unique<mk::Harness>(options);
    }

    void TearDown() override {
        // The sink captures `this`, so it must be gone before the fixture is; removing it first
        // also keeps tear-down events out of `events`.
        mk::removeTraceSink(traceSink_);
        harness.reset();
        SocialShare::reset();
        SocialShare::setBackend(std::make_unique<DesktopSocialShare>());
        mk::Application::setOpenUrlHandler(nullptr);
        AudioManager::deleteInstance();
        Singleton::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // A save file as a player who already took today's bonus has it.
    void bonusTakenToday() { store->setInt64(19, savekey::kLastLogin, kStart - 60); }

    TitleScene* runTitle() {
        mk::Director::getInstance()->runWithScene(TitleScene::createScene());
        harness->step();
        return title();
    }
    TitleScene* title() const { return contentOf<TitleScene>(); }
    // Looks only at direct children of the running scene and returns the first that casts to T, or
    // null if there is no scene or no match.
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
    // The first node of that type anywhere below the running scene.
    mk::Node* findType(const std::string& type) const {
        return findTypeBelow(mk::Director::getInstance()->getRunningScene(), type);
    }
    // Depth first, testing a node before its children, so an outer match wins over a nested one.
    // The name must match exactly.
    static mk::Node* findTypeBelow(mk::Node* node, const std::string& type) {
        if (!node)
            return nullptr;
        if (node->typeName() == type)
            return node;
        for (mk::Node* child : node->getChildren())
            if (mk::Node* found = findTypeBelow(child, type))
                return found;
        return nullptr;
    }
    // Reached through the label's parent, so call it only while the title menu is up.
    mk::Node* menuPanel() const { return harness->find("LABEL_MODE_TS")->getParent(); }
    mk::Button* dockButton(int tag) const { return menuPanel()->getChildByTag<mk::Button>(tag); }
    // Recognised by its normal picture among the panel's direct children; null if none uses it.
    mk::Button* startButton() const {
        for (mk::Node* child : menuPanel()->getChildren())
            if (auto* b = dynamic_cast<mk::Button*>(child))
                if (b->getNormalImageName() == "Btn_Menu_Start.png")
                    return b;
        return nullptr;
    }
    mk::Vec2 centre(const mk::Node* node) const { return mk::Harness::centreOf(node); }

    bool backKeyFlag() const { return store->getBool(19, savekey::kBackKeyEnabled); }

    // An empty `fileHas` counts by kind alone. With two events of one kind for a.ogg and b.ogg,
    // passing "a.ogg" gives 1 and leaving it out gives 2.
    int countEvents(const std::string& kind, const std::string& fileHas = "") const {
        int n = 0;
        for (const auto& e : events)
            if (e.kind == kind &&
                (fileHas.empty() ||
                 mk::stringAt(e.fields, "file").find(fileHas) != std::string::npos))
                ++n;
        return n;
    }

    std::unique_ptr<mk::Harness> harness;
    // Borrowed from the singleton; not to be used after TearDown resets it.
    Singleton* store = nullptr;
    std::vector<mk::TraceEvent> events;
    std::vector<std::string> posts;
    LinkOnlyApp app;

private:
    std::filesystem::path dataDir_;
    int traceSink_ = 0;
};
