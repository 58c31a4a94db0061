// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "tests/engine/audio/WavFixture.h"
#include "tests/support/UnderNode.h"

using namespace mk;
using namespace mk::testing_audio;

namespace {

// At 45 steps a second the half-second fixture lasts 22.5 steps, so its end falls between two
// updates and rounding in the summed steps cannot shift the expected frame count.
constexpr double kFrame = 1.0 / 45;

// AudioEngine is used through static calls, so its backend outlives a single test. The fixture
// therefore resets the factory both before and after each test, and gives each one its own folder
// and event list.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioEngine::setBackendFactory(nullptr);
        writeFile(shortWav, wavBytes(0.5));  // 22.5 frames at 45 fps
        // The sink captures this, so TearDown has to remove it before the fixture and its events
        // vector are destroyed.
        traceSink = addTraceSink([this](const TraceEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        removeTraceSink(traceSink);
        AudioEngine::setBackendFactory(nullptr);
    }
    RecordingAudioBackend& recording() {
        // Casting to a reference throws std::bad_cast when another backend is in place, so a test
        // cannot go on with the wrong type.
        return dynamic_cast<RecordingAudioBackend&>(AudioEngine::backend());
    }
    // Frames of game time until the first finish callback, or -1 within maxFrames.
    static int framesUntil(const bool& flag, int maxFrames) {
        // The flag is read after the step, so a callback delivered by the very first update gives
        // 1. Taking it by reference lets the loop see the callback's write.
        for (int f = 1; f <= maxFrames; ++f) {
            AudioEngine::update(kFrame);
            if (flag)
                return f;
        }
        return -1;
    }

    TempDir dir;
    // Initialised from dir, so it must stay declared after it: members are built in declaration
    // order.
    std::string shortWav = dir.file("short.wav");
    std::vector<TraceEvent> events;
    int traceSink = 0;
};

TEST(RecordingAudioBackendTest, WavLengthFromHeader) {
    TempDir dir;
    // The truncated case keeps 30 bytes, which ends 10 bytes into the 16-byte body of the "fmt "
    // chunk. The list-chunk case has a 3-byte chunk, so a reader must step over 4 bytes, pad
    // included, to find "data".
    struct Case {
        const char* name;
        std::string bytes;
        double expected;  // negative: not a readable WAV
    } cases[] = {
        {"mono.wav", wavBytes(0.5, 8000, 1), 0.5},
        {"stereo.wav", wavBytes(1.25, 22050, 2), 1.25},
        {"list-chunk.wav", wavBytes(0.75, 8000, 1, true), 0.75},
        {"truncated.wav", wavBytes(0.5).substr(0, 30), -1},
        {"not-riff.wav", "OggS and some more bytes of nothing", -1},
        {"empty.wav", "", -1},
    };
    for (const auto& c : cases) {
        writeFile(dir.file(c.name), c.bytes);
        double got = RecordingAudioBackend::wavLength(dir.file(c.name));
        // Any negative result counts as unreadable; the exact value is not part of the check.
        if (c.expected < 0)
            EXPECT_LT(got, 0) << c.name;
        else
            EXPECT_NEAR(got, c.expected, 1e-3) << c.name;
    }
    // Kept out of the table because the loop writes a file for every case, even the empty one.
    EXPECT_LT(RecordingAudioBackend::wavLength(dir.file("missing.wav")), 0);
}

TEST_F(AudioEngineTest, NonLoopingSoundFinishesInGameTimeOnce) {
    int calls = 0;
    bool done = false;
    int id = AudioEngine::play(shortWav, false, 0.8f);
    ASSERT_GE(id, 0);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.5, 1e-3);
    AudioEngine::setFinishCallback(id, [&](int gotId, const std::string& file) {
        EXPECT_EQ(gotId, id);
        EXPECT_EQ(file, shortWav);
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);  // already gone
        ++calls;
        done = true;
    });
    // 0.5 s at 45 fps: frame 22 is at 0.4889 s, frame 23 at 0.5111 s.
    EXPECT_EQ(framesUntil(done, 100), 23);
    // Runs on well past the end, so a second delivery would show up in calls.
    for (int f = 0; f < 100; ++f) AudioEngine::update(kFrame);
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioEngineTest, LoopingSoundNeverFinishesAndWraps) {
    bool done = false;
    int id = AudioEngine::play(shortWav, true);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { done = true; });
    // 450 frames are 10 s, or 20 passes through the half-second file.
    EXPECT_EQ(framesUntil(done, 45 * 10), -1);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    // Without wrapping, the position would be near 10 s by now.
    EXPECT_LT(recording().position(id), 0.5);
    // A device that does report a loop's end reaches the callback like any other.
    recording().simulateFinish(id);
    AudioEngine::update(kFrame);
    EXPECT_TRUE(done);
}

TEST_F(AudioEngineTest, PauseHoldsGameTimeAndStopSilencesCallback) {
    bool done = false;
    int id = AudioEngine::play(shortWav);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { done = true; });
    for (int f = 0; f < 10; ++f) AudioEngine::update(kFrame);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    // 100 frames are about 2.2 s, far more than the sound has left, so it would finish here if the
    // pause did not hold its clock.
    for (int f = 0; f < 100; ++f) AudioEngine::update(kFrame);
    EXPECT_FALSE(done);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_EQ(framesUntil(done, 100), 13);  // 10 + 13 frames of playing time

    bool stoppedDone = false;
    int other = AudioEngine::play(shortWav);
    AudioEngine::setFinishCallback(other, [&](int, const std::string&) { stoppedDone = true; });
    AudioEngine::stop(other);
    EXPECT_EQ(AudioEngine::getState(other), AudioState::Error);
    // An unstopped sound would report by frame 23, so 100 frames are enough to show that the
    // callback is gone.
    EXPECT_EQ(framesUntil(stoppedDone, 100), -1);
}

TEST_F(AudioEngineTest, InvalidInputsAndVolumeClamp) {
    EXPECT_EQ(AudioEngine::play(dir.file("missing.wav")), AudioEngine::kInvalidId);
    EXPECT_FALSE(AudioEngine::preload(dir.file("missing.wav")));
    // One id that play returns on failure and one that was not handed out, which holds while the
    // process has started far fewer than 12345 sounds. Calls on either must do nothing.
    for (int bad : {AudioEngine::kInvalidId, 12345}) {
        AudioEngine::stop(bad);
        AudioEngine::pause(bad);
        AudioEngine::resume(bad);
        AudioEngine::setVolume(bad, 0.5f);
        EXPECT_EQ(AudioEngine::getState(bad), AudioState::Error);
        EXPECT_EQ(AudioEngine::getDuration(bad), AudioEngine::kTimeUnknown);
    }
    int id = AudioEngine::play(shortWav, false, 3.0f);
    EXPECT_EQ(AudioEngine::getVolume(id), 1.0f);
    AudioEngine::setVolume(id, -1.0f);
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    // The clamped value must reach the device too, not just the engine's own answer.
    EXPECT_EQ(recording().volume(id), 0.0f);
    // A file of a kind the recording backend cannot measure still plays, for a default length.
    std::string ogg = dir.file("music.ogg");
    writeFile(ogg, "OggS not really");
    int oggId = AudioEngine::play(ogg);
    EXPECT_EQ(AudioEngine::getDuration(oggId), RecordingAudioBackend::kDefaultLength);
}

TEST_F(AudioEngineTest, UncacheStopsItsSoundsAndEndStartsAfresh) {
    std::string other = dir.file("other.wav");
    writeFile(other, wavBytes(0.5));
    // Both sounds loop, so neither can end by itself and a later Error state comes from uncache or
    // end.
    int a = AudioEngine::play(shortWav, true);
    int b = AudioEngine::play(other, true);
    // The backend's cache is asked by resolved path, so the name goes through the same lookup
    // first.
    std::string full = FileUtils::getInstance().fullPathForFilename(shortWav);
    EXPECT_TRUE(recording().isCached(full));
    AudioEngine::uncache(shortWav);
    EXPECT_FALSE(recording().isCached(full));
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Error);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Playing);

    bool done = false;
    int c = AudioEngine::play(shortWav);
    AudioEngine::setFinishCallback(c, [&](int, const std::string&) { done = true; });
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Error);
    EXPECT_EQ(framesUntil(done, 100), -1);  // pending callbacks die with the backend
    int d = AudioEngine::play(shortWav);
    EXPECT_GT(d, c);  // ids are never reused, even across end()
    EXPECT_EQ(AudioEngine::getState(d), AudioState::Playing);
}

TEST_F(AudioEngineTest, CallbackMayPlayAgainAndOtherThreadsPostToTheMainThread) {
    MK_SKIP_UNDER_NODE("needs a second thread");
    // Restarting from the finish callback is how a track that a device ends gets looped.
    int restarts = 0;
    // The lambda names itself, which needs a declared std::function rather than auto. It is
    // captured by reference, so it must outlive the updates that call it. Calls 1 and 2 start
    // another play and call 3 does not: three plays of about 23 frames fit in the 200 below.
    std::function<void(int, const std::string&)> again = [&](int, const std::string& file) {
        if (++restarts < 3)
            AudioEngine::setFinishCallback(AudioEngine::play(file), again);
    };
    AudioEngine::setFinishCallback(AudioEngine::play(shortWav), again);
    for (int f = 0; f < 200; ++f) AudioEngine::update(kFrame);
    EXPECT_EQ(restarts, 3);

    // Looping, so game time does not end it and the only finish is the one posted from the thread.
    int id = AudioEngine::play(shortWav, true);
    std::thread::id deliveredOn;
    AudioEngine::setFinishCallback(
        id, [&](int, const std::string&) { deliveredOn = std::this_thread::get_id(); });
    // Joining first makes sure the post has happened, so the Playing state below shows that it
    // waits for update.
    std::thread([id] { AudioEngine::postFinished(id); }).join();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);  // not before the frame step
    AudioEngine::update(kFrame);
    // A default-constructed thread id matches no running thread, so this also fails if the
    // callback did not run.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(AudioEngineTest, CallsAcrossTheEdgeAreTraced) {
    int id = AudioEngine::play(shortWav, true, 0.5f);
    AudioEngine::setVolume(id, 0.25f);
    AudioEngine::stop(id);
    AudioEngine::stop(id);  // unknown now: nothing reaches the device
    // ASSERT rather than EXPECT, because the lines below index into events.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, "audio.play");
    EXPECT_EQ(stringAt(events[0].fields, "file"), shortWav);
    EXPECT_EQ(intAt(events[0].fields, "id"), id);
    EXPECT_TRUE(boolAt(events[0].fields, "loop"));
    EXPECT_FLOAT_EQ(floatAt(events[0].fields, "volume"), 0.5f);
    EXPECT_EQ(events[1].kind, "audio.volume");
    EXPECT_FLOAT_EQ(floatAt(events[1].fields, "volume"), 0.25f);
    EXPECT_EQ(events[2].kind, "audio.stop");
    EXPECT_EQ(intAt(events[2].fields, "id"), id);
}

TEST_F(AudioEngineTest, FrameListenersRunEachStepAndMayRemoveThemselves) {
    int runs = 0;
    int handle = 0;
    // The handle is captured by reference because it is assigned only after addFrameListener
    // returns; a copy would still hold 0. The listener removes itself while listeners are being
    // run, in step 2 of 5.
    handle = AudioEngine::addFrameListener([&](double dt) {
        EXPECT_DOUBLE_EQ(dt, kFrame);
        if (++runs == 2)
            AudioEngine::removeFrameListener(handle);
    });
    for (int f = 0; f < 5; ++f) AudioEngine::update(kFrame);
    EXPECT_EQ(runs, 2);
}

}  // namespace

// Sounds asked for before their files come (a browser page fetches them after the start) are
// not lost: each starts when its file arrives, as it stands then, unless it was stopped.
TEST_F(AudioEngineTest, ASoundWhoseFileIsStillOnItsWayStartsWhenItArrives) {
    auto& files = FileUtils::getInstance();
    const std::string late = dir.file("late.wav");
    // Announcing the file makes preload and play accept it, where an unannounced missing file
    // gives false and kInvalidId.
    files.expectFiles({{late, {}}});
    ASSERT_TRUE(AudioEngine::preload(late));
    const int early = AudioEngine::play(late, true, 0.5f);
    // Three sounds wait for one file, so a single arrival has to start one, skip the stopped one
    // and hold the paused one.
    const int stopped = AudioEngine::play(late);
    const int paused = AudioEngine::play(late);
    ASSERT_GE(early, 0);
    ASSERT_GE(stopped, 0);
    AudioEngine::setVolume(early, 0.25f);
    AudioEngine::stop(stopped);
    AudioEngine::pause(paused);
    AudioEngine::update(kFrame);
    EXPECT_EQ(AudioEngine::getState(early), AudioState::Playing);
    // A negative position means that the backend does not know the id, although the engine already
    // reports it as Playing.
    EXPECT_LT(recording().position(early), 0);  // nothing reached the backend yet
    EXPECT_FALSE(recording().isCached(late));

    writeFile(late, wavBytes(0.5));
    EXPECT_EQ(files.checkArrivals(), 1u);
    // The preload asked for before the arrival is carried out now.
    EXPECT_TRUE(recording().isCached(late));
    EXPECT_GE(recording().position(early), 0);
    EXPECT_FLOAT_EQ(recording().volume(early), 0.25f);
    EXPECT_NEAR(AudioEngine::getDuration(early), 0.5, 1e-3);
    EXPECT_LT(recording().position(stopped), 0);
    EXPECT_EQ(AudioEngine::getState(paused), AudioState::Paused);
    // 10 frames are about 0.22 s, enough to take the playing sound past 0.1 s while the paused one
    // stays at 0.
    for (int f = 0; f < 10; ++f) AudioEngine::update(kFrame);
    EXPECT_NEAR(recording().position(paused), 0, 1e-9);  // starts held, as it was left
    EXPECT_GT(recording().position(early), 0.1);
}
