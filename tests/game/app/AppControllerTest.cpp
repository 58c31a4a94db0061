// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Director.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "game/app/AppController.h"
#include "game/app/SearchPaths.h"
#include "game/audio/AudioManager.h"
#include "game/play/GameScene.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/TitleScene.h"
#include "tests/support/FirstStart.h"

namespace fs = std::filesystem;

namespace {

// An AppController whose first scene is chosen by the test, which also sees what holds at the
// moment the first scene is made.
class TestApp : public AppController {
public:
    // Called during launch(), so a test sets it before that. Left empty, the app makes its own
    // first scene.
    std::function<mk::Scene*()> firstScene;

protected:
    mk::Scene* createFirstScene() override {
        return firstScene ? firstScene() : AppController::createFirstScene();
    }
};

// The real asset tree, no search paths (the start sequence adds them), an empty data folder,
// a fresh store and audio manager on the recording backend.
class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep the folders of tests running at the same time
        // apart.
        dataDir = fs::temp_directory_path() /
                  ("mk-app-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        mk::sdl::installMediaServices();
        // The sink stays for the whole test, across every fresh(), and fills the events list the
        // tests search.
        sink = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
        fresh();
    }
    void TearDown() override {
        // The sink goes first, as its lambda writes to this fixture's events. The folder is
        // removed last, after the app, the audio manager and the store have been torn down.
        mk::removeTraceSink(sink);
        app.reset();
        harness.reset();
        AudioManager::deleteInstance();
        SaveStore::resetForTests();
        fs::remove_all(dataDir);
    }
    // Back to a first start: no save file, nothing loaded.
    void fresh() {
        // The app goes before the harness and is made again after it, so no app outlives the
        // harness it was launched on. The data folder is prepared in between, while neither
        // exists.
        app.reset();
        harness.reset();
        prepareFirstStart(dataDir);
        harness = std::make_unique<mk::Harness>();
        app = std::make_unique<TestApp>();
        // Clearing comes last, so a test sees only what is traced from here on, not the setting
        // up.
        events.clear();
    }
    bool launch() {
        bool ok = harness->launch(*app);
        // One step after the launch lets the first scene become the current one, which content()
        // relies on.
        harness->step();
        return ok;
    }
    std::vector<std::string> kinds(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind.rfind(prefix, 0) == 0)
                out.push_back(e.kind);
        return out;
    }
    // Returns the first child of the running scene, which is where the tests find the splash,
    // title or game layer. It gives null when there is no scene or the scene is empty, and a
    // dynamic_cast of that null is null too, so callers need no check of their own.
    static mk::Node* content() {
        mk::Scene* scene = mk::Director::getInstance()->getCurrentScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
    }

    fs::path dataDir;
    std::unique_ptr<mk::Harness> harness;
    std::unique_ptr<TestApp> app;
    std::vector<mk::TraceEvent> events;
    int sink = 0;
};

TEST_F(AppControllerTest, FirstStartWritesAFreshSaveFileBeforeTheFirstSceneRuns) {
    bool fileAtFirstScene = false;
    std::vector<std::string> pathsAtFirstScene;
    app->firstScene = [&] {
        // This runs inside launch(), at the moment the first scene is asked for, so it records
        // what the start sequence has done by then. The exists() test comes first so that a
        // missing file is never read.
        fileAtFirstScene = fs::exists(SaveStore::filePath()) &&
                           mk::FileUtils::getInstance()
                                   .getValueMapFromFile(SaveStore::filePath())
                                   .count(SaveStore::recordName(savekey::kFreeRecord)) == 1;
        pathsAtFirstScene = mk::FileUtils::getInstance().getSearchPaths();
        return mk::Scene::create();
    };
    ASSERT_FALSE(fs::exists(SaveStore::filePath()));
    EXPECT_TRUE(launch());
    EXPECT_TRUE(fileAtFirstScene);

    ASSERT_EQ(pathsAtFirstScene.size(), kAssetSearchPaths.size());
    // The order is checked as well as the presence: entry i has to contain asset path i. A
    // substring is enough, so a path may carry a root in front.
    for (size_t i = 0; i < kAssetSearchPaths.size(); ++i)
        EXPECT_NE(pathsAtFirstScene[i].find(kAssetSearchPaths[i]), std::string::npos) << i;

    auto* director = mk::Director::getInstance();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 45);
    EXPECT_EQ(director->getDesignResolution().width, 768);
    EXPECT_EQ(director->getDesignResolution().height, 1024);

    // The 19 effects are preloaded in order, by the files the audio list names for them.
    std::vector<std::string> preloaded, expected;
    for (const auto& e : events)
        if (e.kind == "audio.preload")
            preloaded.push_back(mk::stringAt(e.fields, "file"));
    // The expected files are looked up through the audio manager, so the test follows the audio
    // list; comparing whole vectors checks the order and the count together.
    for (const char* name : AppController::kPreloadedSe)
        expected.push_back(AudioManager::getInstance()->getFileName(AudioType::SE, name));
    EXPECT_EQ(preloaded, expected);
}

TEST_F(AppControllerTest, TheStartupSceneRunsFirstAndHandsOverToTheTitle) {
    ASSERT_TRUE(launch());
    EXPECT_NE(dynamic_cast<SplashScene*>(content()), nullptr);
    // The splash hands over by itself; 2.5 s with no input is enough for the title to be in place.
    harness->advance(2.5);
    EXPECT_NE(dynamic_cast<TitleScene*>(content()), nullptr);
}

TEST_F(AppControllerTest, BackgroundStopsTheGameAndWritesTheRecordsAsTheyStand) {
    app->firstScene = [] { return mk::Scene::create(); };
    ASSERT_TRUE(launch());
    SaveStore* store = SaveStore::getInstance();
    // The second round, with 2000 in place of 1000, shows that every move to the background writes
    // the records, not just the first after a launch.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        store->setInt(catalog::recordIndex(3), savekey::kTotalGames, 1000 * round);
        harness->enterBackground();
        EXPECT_FALSE(mk::Director::getInstance()->isAnimating());
        // The value is read back from the file rather than the store, which would hold it even if
        // nothing had been written.
        mk::ValueMap file = mk::FileUtils::getInstance().getValueMapFromFile(SaveStore::filePath());
        ASSERT_TRUE(file.count(SaveStore::recordName(catalog::recordIndex(3))));
        EXPECT_EQ(mk::intAt(file.at(SaveStore::recordName(catalog::recordIndex(3))).asValueMap(),
                            savekey::kTotalGames),
                  1000 * round);
        harness->enterForeground();
        EXPECT_TRUE(mk::Director::getInstance()->isAnimating());
    }
}

TEST_F(AppControllerTest, ReturningPicksUpUnlocksEarnedOutsideOnTheTitleAndGameScenesOnly) {
    enum SceneKind { kTitle, kGame, kOther };
    struct Case {
        SceneKind scene;
        // States of the two items: 0 is not earned, 1 is earned and waiting to be announced, 2 is
        // announced. The first goes to kItemLever5, the second to kItemLever10.
        int post, review;
        bool announced;     // the waiting items were queued and shown
        bool reviewBarred;  // the post call ran
    } cases[] = {
        {kTitle, 1, 0, true, true},   {kTitle, 0, 1, true, false},  {kTitle, 1, 1, true, true},
        {kTitle, 2, 2, false, false}, {kTitle, 0, 0, false, false}, {kGame, 1, 0, true, true},
        {kGame, 0, 1, true, false},   {kGame, 2, 0, false, false},  {kOther, 1, 1, false, false},
    };
    // For example, the game scene with 1,0 takes kItemLever5 from 1 to 2 and bars the review. With
    // 0,1 it takes kItemLever10 to 2 and the review stays allowed. A plain scene with 1,1 leaves
    // both at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scene " << c.scene << " items " << c.post << "," << c.review);
        // Every case gets a new first start, so item states and the review flag do not carry over
        // from the case before.
        fresh();
        app->firstScene = [&] {
            switch (c.scene) {
                case kTitle:
                    return TitleScene::createScene();
                case kGame:
                    return GameScene::createScene();
                default:
                    return mk::Scene::create();
            }
        };
        ASSERT_TRUE(launch());
        SaveStore* store = SaveStore::getInstance();
        store->releaseList.clear();
        // The states are set after the launch and before the trip to the background, so it is the
        // return to the foreground that has to find them.
        store->setInt(savekey::kItemsRecord, savekey::kItemLever5, c.post);
        store->setInt(savekey::kItemsRecord, savekey::kItemLever10, c.review);
        harness->enterBackground();
        harness->enterForeground();
        harness->step();

        const bool anyWaiting = c.post == 1 || c.review == 1;
        // A waiting item ends as 2 if it was announced and stays at 1 if the scene does not
        // announce.
        const int left = c.announced ? 2 : 1;
        if (c.post == 1) {
            EXPECT_EQ(store->getInt(savekey::kItemsRecord, savekey::kItemLever5), left);
        }
        if (c.review == 1) {
            EXPECT_EQ(store->getInt(savekey::kItemsRecord, savekey::kItemLever10), left);
        }
        // Stays true for a plain scene, where content() is null and both casts fail, which matches
        // the table's false for that case.
        bool reviewAllowed = true;
        if (auto* title = dynamic_cast<TitleScene*>(content()))
            reviewAllowed = title->isReviewAllowed();
        if (auto* game = dynamic_cast<GameScene*>(content()))
            reviewAllowed = game->isReviewAllowed();
        EXPECT_EQ(!reviewAllowed, c.reviewBarred);
        // Holds the table to its rule: something is announced exactly when an item waits and the
        // scene is the title or the game.
        EXPECT_EQ(anyWaiting && c.scene != kOther, c.announced);
    }
}

}  // namespace

// What the player earns or sets is on disk within a second of the change, with no save point
// in between; what every game moves waits at most the periodic write, so a crash or a power
// cut loses at most that much play.
TEST_F(AppControllerTest, EveryChangeReachesTheFileWithoutASavePoint) {
    app->firstScene = [] { return mk::Scene::create(); };
    ASSERT_TRUE(launch());
    SaveStore* store = SaveStore::getInstance();
    // Reads the file again on each call, so it sees what has been written and not what the store
    // holds in memory. Record 19, for example, is found under "data_19".
    auto onDisk = [](int record, const char* key) {
        mk::ValueMap file = mk::FileUtils::getInstance().getValueMapFromFile(SaveStore::filePath());
        return mk::int64At(mk::valueAt(file, "data_" + std::to_string(record)).asValueMap(), key);
    };
    struct Case {
        const char* what;
        int record;
        const char* key;
        std::int64_t value;
        // Doubles as the choice of check below: 1 is a change written after a short delay, 30 is
        // one left to the periodic write.
        double within;  // seconds of play
    };
    // The order matters for the turbo stock: the rise to 5000 has to be written within a second,
    // and the fall to 4999 that follows may wait for the period.
    const Case cases[] = {
        {"a setting", 19, savekey::kBgmVolume, 9, 1},
        {"the day's bonus taken", 19, savekey::kLastLogin, 1700000000, 1},
        {"an unlock", 20, savekey::kItemMode8192, 2, 1},
        {"a mode opened", 9, savekey::kUnlocked, 1, 1},
        {"turbo stock granted", 19, savekey::kAutoTurboStock, 5000, 1},
        {"turbo stock spent", 19, savekey::kAutoTurboStock, 4999, 30},  // after the grant
        {"games played", 3, savekey::kTotalGames, 77, 30},
        {"games in all", 19, savekey::kAllGames, 77, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.record == 20)
            store->setItemState(
                c.key, ItemState::Earned);  // obtained first; announced (2) is the change here
        // 31 s is longer than the 30 s period, so no write left over from an earlier case can
        // carry this one's value to disk early.
        harness->advance(31);               // whatever was pending is written
        if (c.within == 1) {
            // Checked from both sides: not in the file after 0.2 s, there after 0.2 + 0.8 = 1 s.
            store->setInt64(c.record, c.key, c.value);
            harness->advance(0.2);
            EXPECT_NE(onDisk(c.record, c.key), c.value) << "debounced, not written at once";
            harness->advance(0.8);
        } else {
            // Still missing after 29 s and there after 30.1 s, so the change waited for the
            // periodic write and did not set off a quick one.
            store->setInt64(c.record, c.key, c.value);
            harness->advance(29);
            EXPECT_NE(onDisk(c.record, c.key), c.value) << "written sooner than the period";
            harness->advance(1.1);
        }
        EXPECT_EQ(onDisk(c.record, c.key), c.value);
    }
    // The same value again is no change: nothing is written for it.
    harness->advance(31);
    const int writes = static_cast<int>(std::count_if(
        events.begin(), events.end(), [](auto& e) { return e.kind == "save.write"; }));
    // 9 is the volume the first case stored. A real change to this setting is written within a
    // second, so the 2 s below would be enough for an unwanted write to show in the count.
    store->setInt(savekey::kSettingsRecord, savekey::kBgmVolume, 9);
    harness->advance(2);
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](auto& e) { return e.kind == "save.write"; }),
        writes);
}
