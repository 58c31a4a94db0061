// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "tests/engine/audio/WavFixture.h"

using namespace mk::testing_audio;
using mk::AudioEngine;
using mk::AudioState;

namespace {

// The tests count time in frames of 1/45 s. Half a second is 22.5 frames, so something that lasts
// 0.5 s is still going after 22 frames and over after 23.
constexpr double kFrame = 1.0 / 45;

// The list mixes usable entries with malformed ones: a plain file name, an array of a file name
// with up to two numbers, and shapes that do not count as entries. "other" repeats the key "title"
// to show that only the "BGM" and "SE" members feed the tables.
const char* kList = R"({
  "BGM": {
    "title": "bgm/title_loop.wav",
    "mission01": ["bgm/mission01.wav"],
    "result01": ["bgm/result01.wav", 1.5],
    "result02": ["bgm/result02.wav", 2, 3.25],
    "number": 5,
    "numberFirst": [3, "bgm/result01.wav"],
    "empty": [],
    "textLoop": ["bgm/mission01.wav", "fast"]
  },
  "SE": {"Btn02_ON": "se/btn.wav", "Attention": ["se/btn.wav"], "Turbo_ON": 1},
  "other": {"title": "ignored.wav"}
})";

// Gives each test its own folder of short WAV files, a new save file and a new manager. The file
// utilities, save store, audio engine and manager are process-wide, so SetUp resets them before
// use. Trace events collected in between let a test count how often a file was really started.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& files = mk::FileUtils::getInstance();
        savedPaths = files.getSearchPaths();
        // With the temporary folder as the only search path, names such as "bgm/mission01.wav" can
        // resolve only to the files written below.
        files.setSearchPaths({dir.path.string()});
        std::filesystem::create_directories(dir.path / "bgm");
        std::filesystem::create_directories(dir.path / "se");
        writeFile(dir.file("bgm/title_loop.wav"), wavBytes(2.0));
        writeFile(dir.file("bgm/mission01.wav"), wavBytes(1.0));
        writeFile(dir.file("bgm/result01.wav"), wavBytes(0.5));
        writeFile(dir.file("bgm/result02.wav"), wavBytes(0.5));
        writeFile(dir.file("se/btn.wav"), wavBytes(0.3));
        writeFile(dir.file("audio.json"), kList);
        // The writable path has to change before the store is reset, or the settings would not
        // come from this test's folder.
        files.setWritablePath(dir.file("data"));
        SaveStore::resetForTests();  // a new save file in the temporary folder
        AudioEngine::setBackendFactory(nullptr);
        // Dropping any manager left by an earlier test makes the next getInstance() build one that
        // takes its volumes from the new save file.
        AudioManager::deleteInstance();
        traceSink = mk::addTraceSink([this](const mk::TraceEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does; an event traced
        // later would write into a destroyed vector.
        mk::removeTraceSink(traceSink);
        AudioManager::deleteInstance();
        AudioEngine::setBackendFactory(nullptr);
        mk::FileUtils::getInstance().setSearchPaths(savedPaths);
    }

    // Reads the list on the first call only, an empty list name meaning that no read has succeeded
    // yet. Later calls keep whatever tables the test has loaded since. Tests that need a manager
    // without a list call AudioManager::getInstance() themselves.
    AudioManager& manager() {
        AudioManager* m = AudioManager::getInstance();
        if (m->getAudioListFile().empty()) {
            EXPECT_TRUE(m->readAudioListFile("audio.json"));
        }
        return *m;
    }
    // The cast is to a reference, so a backend of another type throws std::bad_cast instead of
    // giving a null pointer.
    mk::RecordingAudioBackend& recording() {
        return dynamic_cast<mk::RecordingAudioBackend&>(AudioEngine::backend());
    }
    // The backend knows files by full path, so the name goes through the search paths first.
    bool cached(const std::string& name) {
        return recording().isCached(mk::FileUtils::getInstance().fullPathForFilename(name));
    }
    // Counts the starts traced for a file, under its relative name as the list gives it. This
    // shows a restart that ids alone might hide.
    int plays(const std::string& file) const {
        int n = 0;
        for (const auto& e : events)
            if (e.kind == "audio.play" && stringAt(e.fields, "file") == file)
                ++n;
        return n;
    }
    // Fades and track ends move only by the time passed to update(), so a test controls them
    // exactly and never sleeps.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) AudioEngine::update(kFrame);
    }

    TempDir dir;
    std::vector<std::string> savedPaths;
    std::vector<mk::TraceEvent> events;
    int traceSink = 0;
};

TEST_F(AudioManagerTest, AudioListEntriesOfEveryShape) {
    AudioManager& m = manager();
    struct Case {
        AudioType type;
        const char* name;
        const char* file;
        // The numbers that follow the file name in a BGM array, in order; one that is absent reads
        // as 0.
        float first, second;
    } cases[] = {
        {AudioType::BGM, "title", "bgm/title_loop.wav", 0, 0},
        {AudioType::BGM, "mission01", "bgm/mission01.wav", 0, 0},
        {AudioType::BGM, "result01", "bgm/result01.wav", 1.5f, 0},
        {AudioType::BGM, "result02", "bgm/result02.wav", 2, 3.25f},
        {AudioType::BGM, "textLoop", "bgm/mission01.wav", 0, 0},  // a non-number is skipped
        // Members of other shapes are ignored: the bare name stands, completed with ".wav".
        {AudioType::BGM, "number", "number.wav", 0, 0},
        {AudioType::BGM, "numberFirst", "numberFirst.wav", 0, 0},
        {AudioType::BGM, "empty", "empty.wav", 0, 0},
        {AudioType::SE, "Btn02_ON", "se/btn.wav", 0, 0},
        {AudioType::SE, "Attention", "Attention.wav", 0, 0},  // SE arrays are not entries
        {AudioType::SE, "Turbo_ON", "Turbo_ON.wav", 0, 0},
        {AudioType::SE, "title", "title.wav", 0, 0},  // tables are per type
        {AudioType::BGM, "Btn02_ON", "Btn02_ON.wav", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.getFileName(c.type, c.name), c.file) << c.name;
        // Loop numbers exist for BGM only: the getter takes a name and no type.
        if (c.type == AudioType::BGM) {
            EXPECT_EQ(m.getBgmLoopParams(c.name).first, c.first) << c.name;
            EXPECT_EQ(m.getBgmLoopParams(c.name).second, c.second) << c.name;
        }
    }
    EXPECT_EQ(m.getAudioListFile(), "audio.json");
}

// A failed read leaves the tables and the list's name as they were. A successful one replaces both
// tables as a whole and merges nothing.
TEST_F(AudioManagerTest, OnlyASuccessfulReadReplacesTheTables) {
    AudioManager& m = manager();
    // The cases are a missing file, empty text, JSON cut off midway, a top level that is an array
    // or a string, and extra text after a complete object.
    struct Bad {
        const char* file;
        const char* text;  // nullptr: the file does not exist
    } bad[] = {
        {"missing.json", nullptr},         {"empty.json", ""},         {"broken.json", "{\"BGM\":"},
        {"array.json", "[{\"BGM\": {}}]"}, {"string.json", "\"BGM\""}, {"trailing.json", "{} {}"},
    };
    for (const auto& b : bad) {
        if (b.text)
            writeFile(dir.file(b.file), b.text);
        EXPECT_FALSE(m.readAudioListFile(b.file)) << b.file;
        EXPECT_EQ(m.getFileName(AudioType::BGM, "title"), "bgm/title_loop.wav") << b.file;
        EXPECT_EQ(m.getAudioListFile(), "audio.json") << b.file;
    }

    writeFile(dir.file("second.json"), R"({"BGM": {"mission01": "bgm/result01.wav"}})");
    ASSERT_TRUE(m.readAudioListFile("second.json"));
    // "title" was only in the first list, so it falls back to the bare name with ".wav".
    EXPECT_EQ(m.getFileName(AudioType::BGM, "title"), "title.wav");
    EXPECT_EQ(m.getFileName(AudioType::BGM, "mission01"), "bgm/result01.wav");
    // The first list gave result01 a 1.5; the loop numbers are dropped together with the file
    // names.
    EXPECT_EQ(m.getBgmLoopParams("result01").first, 0);
    EXPECT_EQ(m.getFileName(AudioType::SE, "Btn02_ON"), "Btn02_ON.wav");  // no "SE": empty table

    // Nesting deep enough to overflow a recursive parser's stack is still just a list.
    const std::string deep(200000, '[');
    writeFile(dir.file("deep.json"), R"({"BGM": {"mission01": "bgm/mission01.wav", "x": )" + deep +
                                         std::string(200000, ']') + "}}");
    ASSERT_TRUE(m.readAudioListFile("deep.json"));
    EXPECT_EQ(m.getFileName(AudioType::BGM, "mission01"), "bgm/mission01.wav");

    // The top level is an object, which is enough for the read to succeed even though neither
    // member is a table.
    writeFile(dir.file("odd.json"), R"({"BGM": ["title"], "SE": "x"})");
    EXPECT_TRUE(m.readAudioListFile("odd.json"));  // wrong member shapes: empty tables
    EXPECT_EQ(m.getFileName(AudioType::BGM, "mission01"), "mission01.wav");
}

TEST_F(AudioManagerTest, NamesBeforeAnyReadAreUsedAsPaths) {
    AudioManager* m = AudioManager::getInstance();
    EXPECT_EQ(m->getFileName(AudioType::SE, "Btn02_ON"), "Btn02_ON.wav");
    EXPECT_EQ(m->getFileName(AudioType::SE, "se/btn.wav"), "se/btn.wav");
    // A path to a file that does not exist resolves to an empty name, while the bare "Btn02_ON"
    // above is completed without a check. The empty name is what makes playSe fail below.
    EXPECT_EQ(m->getFileName(AudioType::SE, "se/missing.wav"), "");
    EXPECT_EQ(m->getFileName(AudioType::BGM, "title"), "title.wav");  // no lookup yet
    EXPECT_EQ(m->playSe("se/missing.wav", false), AudioEngine::kInvalidId);
    EXPECT_GE(m->playSe("se/btn.wav", false), 0);
}

// Asking for the looping track that is already playing returns its id and leaves the sound alone.
// Once it is paused, the same request starts a new sound from the beginning.
TEST_F(AudioManagerTest, SameLoopingTrackStartsOncePausedOneRestarts) {
    AudioManager& m = manager();
    EXPECT_FALSE(m.isPlayingBgm());
    int first = m.playBgm("title", 0, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(m.playBgm("title", 0, true), first);
    // The equal id is not enough; the trace confirms that the file was started once.
    EXPECT_EQ(plays("bgm/title_loop.wav"), 1);
    EXPECT_TRUE(m.isPlayingBgm());

    // 20 frames move the track to about 0.44 s, so the position of 0 checked below can only come
    // from a restart.
    frames(20);
    m.pauseBgm(0);
    EXPECT_FALSE(m.isPlayingBgm());
    EXPECT_EQ(m.getBgmAudioId(), first);  // a pause keeps id and name
    int again = m.playBgm("title", 0, true);
    EXPECT_NE(again, first);
    // Error is the state of an id whose sound is gone: the paused sound was stopped, not left
    // behind.
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Error);
    EXPECT_EQ(recording().position(again), 0.0);  // from the beginning, not resumed
    EXPECT_TRUE(m.isPlayingBgm());

    m.pauseBgm(0);
    m.resumeBgm(0);
    m.resumeBgm(0);  // nothing paused: no effect
    EXPECT_TRUE(m.isPlayingBgm());
    EXPECT_EQ(m.getBgmAudioId(), again);
}

// The two failures happen at different points. A path that resolves to nothing fails before the
// current track is touched; a name that resolves but cannot be played fails after that track has
// been stopped.
TEST_F(AudioManagerTest, MissingFileKeepsTheTrackAndAnUnplayableOneIsRecorded) {
    AudioManager& m = manager();
    int title = m.playBgm("title", 0, true);
    EXPECT_EQ(m.playBgm("bgm/none.wav", 0, true), AudioEngine::kInvalidId);
    EXPECT_EQ(m.getBgmAudioId(), title);
    EXPECT_EQ(m.getCurrentBgmName(), "title");
    EXPECT_TRUE(m.isPlayingBgm());

    // A bare name resolves without an existence test; the engine refuses it, the old track is
    // gone and the name is kept with no id.
    EXPECT_EQ(m.playBgm("ghost", 0, true), AudioEngine::kInvalidId);
    EXPECT_EQ(AudioEngine::getState(title), AudioState::Error);
    EXPECT_EQ(m.getCurrentBgmName(), "ghost");
    EXPECT_FALSE(m.isPlayingBgm());
}

// The manager repeats a looping track by starting it again when it finishes, so each round has a
// new id and callers must ask for the current one.
TEST_F(AudioManagerTest, LoopingTrackRestartsFromItsFinishWithItsVolume) {
    AudioManager& m = manager();
    int first = m.playBgm("mission01", 0, true, 0.7f);
    // This changes both the playing sound and the manager's level to 0.2, yet the restart goes
    // back to the 0.7 given to playBgm.
    m.setBgmVolume(0.2f, true);
    recording().simulateFinish(first);
    AudioEngine::update(kFrame);
    int second = m.getBgmAudioId();
    EXPECT_NE(second, first);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::Playing);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(second), 0.7f);
    EXPECT_EQ(m.getCurrentBgmName(), "mission01");
    EXPECT_TRUE(cached("bgm/mission01.wav"));  // the restart does not unload
    // ...and the restarted track restarts again.
    recording().simulateFinish(second);
    AudioEngine::update(kFrame);
    EXPECT_EQ(AudioEngine::getState(m.getBgmAudioId()), AudioState::Playing);

    // A track played once just ends, in game time.
    m.playBgm("result01", 0, false);
    // The file lasts 0.5 s, or 22.5 frames, so frame 23 passes its end. The name stays, but
    // nothing plays and no second start is traced.
    frames(23);
    EXPECT_FALSE(m.isPlayingBgm());
    EXPECT_EQ(m.getCurrentBgmName(), "result01");
    EXPECT_EQ(plays("bgm/result01.wav"), 1);
}

// The title loops, so its finish would normally make the manager start it again. Here the manager
// is deleted first, and the late finish must find nobody to call.
TEST_F(AudioManagerTest, DeletedManagerIsNotCalledBackByItsTrack) {
    int id = manager().playBgm("title", 0, true);
    AudioManager::deleteInstance();
    recording().simulateFinish(id);
    AudioEngine::update(kFrame);  // would reach freed memory under the sanitizer
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}

// A channel holds one effect: a new one on channel 3 stops the one before it and takes its place.
TEST_F(AudioManagerTest, EffectChannels) {
    AudioManager& m = manager();
    int a = m.playSe("Btn02_ON", 3);
    int b = m.playSe("Btn02_ON", 3);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Error);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Playing);
    EXPECT_EQ(m.getSeChannelId(3), b);
    // Numbers outside the channel range play without a channel. Both sounds go on together, and
    // neither replaces the other or the one on channel 3.
    for (int none : {8, -1, -1000}) {
        int c = m.playSe("Btn02_ON", none);
        int d = m.playSe("Btn02_ON", none);
        EXPECT_EQ(AudioEngine::getState(c), AudioState::Playing) << none;
        EXPECT_EQ(AudioEngine::getState(d), AudioState::Playing) << none;
    }
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Playing);
    for (int ch = 0; ch < AudioManager::kSeChannels; ++ch)
        EXPECT_EQ(m.getSeChannelId(ch), ch == 3 ? b : AudioEngine::kInvalidId) << ch;
    // stopSe takes the audio id, not the channel number.
    m.stopSe(b);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Error);
    EXPECT_EQ(m.playSe("Turbo_ON", 2), AudioEngine::kInvalidId);  // no such file: channel kept
    EXPECT_EQ(m.getSeChannelId(2), AudioEngine::kInvalidId);
}

TEST_F(AudioManagerTest, Volumes) {
    AudioManager& m = manager();  // on a new save file: level 5 each
    EXPECT_FLOAT_EQ(m.getBgmVolume(), 0.5f);
    EXPECT_FLOAT_EQ(m.getSeVolume(), 0.5f);

    int title = m.playBgm("title", 0, true);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(title), 0.5f);
    // With false the new volume reaches only the track now playing: the manager's level stays at
    // 0.5, and the next track starts there. With true, below, the level changes too, so the next
    // track starts at 0.3.
    m.setBgmVolume(0.3f, false);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(title), 0.3f);
    EXPECT_FLOAT_EQ(m.getBgmVolume(), 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(m.playBgm("mission01", 0, true)), 0.5f);
    m.setBgmVolume(0.3f, true);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(m.playBgm("title", 0, true)), 0.3f);

    int se = m.playSe("Btn02_ON", false);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(se), 0.5f);
    m.setSeVolume(0.8f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(se), 0.5f);  // playing effects keep theirs
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(m.playSe("Btn02_ON", false)), 0.8f);
    // A volume given with the call overrides the effect level for that one sound.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(m.playSe("Btn02_ON", false, 0.1f)), 0.1f);

    m.initVolume(0.1f, 0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(m.getBgmAudioId()), 0.3f);  // touches no sound
    EXPECT_FLOAT_EQ(m.getBgmVolume(), 0.1f);
    EXPECT_FLOAT_EQ(m.getSeVolume(), 0.2f);
}

// A saved level is in tenths: 3 gives 0.3 and 10 gives 1.0. The levels are written before the
// first getInstance(), because the manager takes them when it is created.
TEST_F(AudioManagerTest, VolumesStartFromTheSettingsLevels) {
    SaveStore::getInstance()->setInt(savekey::kSettingsRecord, savekey::kBgmVolume, 3);
    SaveStore::getInstance()->setInt(savekey::kSettingsRecord, savekey::kSeVolume, 10);
    EXPECT_FLOAT_EQ(AudioManager::getInstance()->getBgmVolume(), 0.3f);
    EXPECT_FLOAT_EQ(AudioManager::getInstance()->getSeVolume(), 1.0f);
}

// The second argument of stopBgm decides whether the file leaves the cache with the sound. Either
// way the id and the name are cleared, unlike after a pause.
TEST_F(AudioManagerTest, StopKeepsOrUnloadsTheFile) {
    AudioManager& m = manager();
    m.preloadSe("Btn02_ON");
    m.preloadBgm("mission01");
    EXPECT_TRUE(cached("se/btn.wav"));
    EXPECT_TRUE(cached("bgm/mission01.wav"));

    int title = m.playBgm("title", 0, true);
    m.stopBgm(0, false);
    EXPECT_EQ(AudioEngine::getState(title), AudioState::Error);
    EXPECT_EQ(m.getBgmAudioId(), AudioEngine::kInvalidId);
    EXPECT_EQ(m.getCurrentBgmName(), "");
    EXPECT_TRUE(cached("bgm/title_loop.wav"));

    m.playBgm("title", 0, true);
    m.stopBgm(0, true);
    EXPECT_FALSE(cached("bgm/title_loop.wav"));
    EXPECT_FALSE(m.isPlayingBgm());

    m.releaseSe("Btn02_ON");
    EXPECT_FALSE(cached("se/btn.wav"));
    // mission01 was only preloaded and never played; releaseAll unloads it all the same.
    m.releaseAll();
    EXPECT_FALSE(cached("bgm/mission01.wav"));

    int again = m.playBgm("title", 0, true);
    m.endAudioEngine();
    EXPECT_EQ(AudioEngine::getState(again), AudioState::Error);
    EXPECT_FALSE(m.isPlayingBgm());
    EXPECT_GE(m.playBgm("title", 0, true), 0);  // a fresh engine after the end
}

TEST_F(AudioManagerTest, TimedFadesFollowGameTime) {
    AudioManager& m = manager();
    int id = m.playBgm("title", 0.9f, true);  // 0.9 s = 40.5 frames
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    frames(20);
    // 20 of 40.5 frames into a linear fade towards the level of 0.5 gives about 0.247.
    EXPECT_NEAR(AudioEngine::getVolume(id), 0.5f * 20 / 40.5f, 1e-3);
    // 41 frames in total pass the end at 40.5, and the volume stops exactly at the level without
    // overshooting.
    frames(21);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);

    // The pause takes effect only when its fade ends: after 10 of 22.5 frames the track still
    // counts as playing, after 23 it is paused.
    m.pauseBgm(0.5f);
    frames(10);
    EXPECT_TRUE(m.isPlayingBgm());
    EXPECT_LT(AudioEngine::getVolume(id), 0.5f);
    frames(13);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    m.resumeBgm(0);
    // The fade before the pause had brought the volume down to silence, so resuming has to restore
    // the level itself.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);  // not back silent

    m.pauseBgm(0);
    m.resumeBgm(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    frames(23);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);

    // The stop and the unloading both wait for the end of the fade: at frame 22 the track still
    // plays from the cache, and at frame 23 both are gone.
    m.stopBgm(0.5f, true);
    frames(22);
    EXPECT_TRUE(m.isPlayingBgm());
    EXPECT_TRUE(cached("bgm/title_loop.wav"));
    frames(1);
    EXPECT_FALSE(m.isPlayingBgm());
    EXPECT_FALSE(cached("bgm/title_loop.wav"));
    EXPECT_EQ(m.getCurrentBgmName(), "");

    // Asking for the track again while it fades out keeps it, at its level.
    int kept = m.playBgm("title", 0, true);
    m.stopBgm(0.5f, true);
    frames(10);
    EXPECT_EQ(m.playBgm("title", 0, true), kept);
    // 10 + 30 frames go well past the 22.5 at which the stop was due, which shows that it was
    // cancelled and not just delayed.
    frames(30);
    EXPECT_TRUE(m.isPlayingBgm());
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(kept), 0.5f);

    // An immediate call cancels a fade in progress.
    int next = m.playBgm("mission01", 1.0f, true);
    frames(10);
    m.setBgmVolume(0.4f, true);
    frames(60);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(next), 0.4f);
    m.stopBgm(1.0f, false);
    // The immediate stop does not wait for the one-second fade begun on the line before.
    m.stopBgm(0, false);
    EXPECT_EQ(AudioEngine::getState(next), AudioState::Error);
    EXPECT_FALSE(m.isPlayingBgm());
}

}  // namespace
