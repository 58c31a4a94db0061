/*
 * Opens the settings view over a plain layer and gives tests short ways to work it and to read the
 * result. SetUp ends with an empty trace, so counts start at the test's own actions. open() then
 * builds the view with its two volume tips and collects its callback codes in `codes`; button(),
 * lever() and tap() act on it, while pips(), plays() and setting() show what changed on screen, in
 * sound and in the store. Values a view should find when it is built have to be stored before
 * open().
 */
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
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"
#include "game/views/BgmTipPanel.h"
#include "game/views/ConfigView.h"
#include "game/views/SeTipPanel.h"

// The real asset tree and audio list, a fresh data directory and store, the recording audio
// backend, a trace of the calls across the platform edge, and a plain owner layer with a
// listener that counts whatever gets past the settings.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("mk-settings-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id and test name may have left, so
        // the store cannot start from old values.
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
        // Drops the events of the start and the first frame; a sound played or a save written
        // there would otherwise be added to the test's counts.
        events.clear();
    }

    void TearDown() override {
        // The sink's lambda writes to this fixture, so it is removed before anything else ends and
        // before the fixture itself is destroyed.
        mk::removeTraceSink(traceSink_);
        harness.reset();
        AudioManager::deleteInstance();
        Singleton::resetForTests();
        std::filesystem::remove_all(dataDir_);
    }

    // Opens the settings as their owners do; `entrance` false stays on the first frame.
    ConfigView* open(bool entrance = true) {
        // `view` is overwritten on each call and is null when creation fails, in which case
        // nothing is added to the owner. Opening a second time leaves the first view where it is,
        // but the helpers no longer point to it.
        view = ConfigView::create();
        if (!view)
            return nullptr;
        owner->addChild(view, 10);
        view->create_Se_Tip();
        view->create_Bgm_Tip();
        // The codes are kept in the order they arrive, so a test can check both which ones came
        // and how often.
        view->setCallback([this](int code) { codes.push_back(code); });
        // Gives the entrance 0.7 seconds of game time to play out, so that positions are settled
        // before a test taps. Without it no time passes in here at all.
        if (entrance)
            harness->advance(0.7);
        return view;
    }

    // Null when no node has the name and also when the node found is not a button, so check the
    // result before using it.
    mk::Button* button(const std::string& name) const {
        return dynamic_cast<mk::Button*>(harness->find(name));
    }
    // The tag is the base plus the setting's number: lever(3) looks for kLeverTagBase + 3.
    mk::Button* lever(int setting) const {
        return dynamic_cast<mk::Button*>(harness->findByTag(ConfigView::kLeverTagBase + setting));
    }
    // A null node gives an empty string, so a failed lookup shows up as a failed comparison and
    // not as a crash.
    static std::string imageOf(const mk::Node* node) {
        return node ? mk::stringAt(mk::Harness::dumpNode(node), "image") : "";
    }
    void tap(const mk::Node* node) { harness->tap(mk::Harness::centreOf(node)); }

    // Pips shown by a tip, and the x of the first one in the tip's row.
    static int pips(VolumeTipPanel* tip) {
        // -1 means there is no tip or it has no row, which keeps that case apart from 0, a row
        // that shows no pips. Each child of the row counts as one pip.
        return tip && tip->tipLayer() ? static_cast<int>(tip->tipLayer()->getChildrenCount()) : -1;
    }

    int plays(const std::string& sound) const {
        // The sound's name is turned into its file through the audio list, and the file must then
        // match exactly. Two names that share one file are therefore counted together.
        const std::string file = AudioManager::getInstance()->getFileName(AudioType::SE, sound);
        int n = 0;
        for (const auto& e : events)
            n += e.kind == "audio.play" && mk::stringAt(e.fields, "file") == file;
        return n;
    }
    int countEvents(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }

    int setting(const char* key) const { return store->getInt(savekey::kSettingsRecord, key); }
    void setSetting(const char* key, int v) { store->setInt(savekey::kSettingsRecord, key, v); }
    // Levers count from 1 and the key list from 0: setItem(1, state) writes kItems[0]. A lever
    // number of 0 is out of range.
    void setItem(int lever, int state) {
        store->setInt(savekey::kItemsRecord, savekey::kItems[lever - 1], state);
    }

    // Draws the running scene with the software renderer into a PNG in the build tree.
    void shot(const std::string& file) {
        mk::sdl::SoftwareRenderer renderer(576, 1024);
        harness->setRenderer(&renderer);
        // Drawing takes a real step, so the scene moves on by one frame with each picture.
        harness->step();
        // The renderer is a local object, so the harness must let go of it before this function
        // returns. Its pixels can still be read below.
        harness->setRenderer(nullptr);
        std::string png;
        // A failed assertion leaves only this function: no file is written, the test is marked as
        // failed, and its body carries on after the call.
        ASSERT_TRUE(mk::mediaServices().encodePng(renderer.readPixels(), png));
        std::ofstream(std::string(MK_BINARY_DIR) + "/" + file, std::ios::binary) << png;
    }

    std::unique_ptr<mk::Harness> harness;
    Singleton* store = nullptr;
    // The scene tree holds this layer and the view; the fixture only points at them and must not
    // delete them.
    mk::Layer* owner = nullptr;
    ConfigView* view = nullptr;
    std::vector<int> codes;
    std::vector<mk::TraceEvent> events;
    int touchesBelow = 0;

private:
    std::filesystem::path dataDir_;
    int traceSink_ = 0;
};
