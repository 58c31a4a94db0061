// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "tests/engine/audio/WavFixture.h"
#include "tests/support/UnderNode.h"

using namespace mk;
using namespace mk::testing_audio;

namespace {

// With SDL's dummy driver a device always opens and consumes samples in real time, so the
// whole path (decode, channel, the audio thread's end report, hand-over to the frame step) runs:
// with the device opened when first needed, and opened on a worker beforehand (as a window
// does), where the preload comes before the device is there and the frame step may run first.
class SdlAudioDevice : public ::testing::TestWithParam<bool> {};

TEST_P(SdlAudioDevice, OpensPlaysAndReportsTheEnd) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::strcmp(driver, "dummy") != 0)
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    TempDir dir;
    std::string wav = dir.file("beep.wav");
    writeFile(wav, wavBytes(0.2, 22050, 1));

    const bool inBackground = GetParam();
    if (inBackground)
        sdl::beginOpeningSdlAudio();
    AudioEngine::setBackendFactory(&sdl::makeSdlAudioBackend);
    if (inBackground) {
        ASSERT_TRUE(AudioEngine::preload(wav));
        AudioEngine::update(0.01);
    }
    ASSERT_STREQ(AudioEngine::backend().name(), "sdl_mixer");
    ASSERT_TRUE(AudioEngine::preload(wav));
    int id = AudioEngine::play(wav, false, 0.5f);
    ASSERT_GE(id, 0);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.2, 0.01);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    AudioEngine::resume(id);

    bool done = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { done = true; });
    // Looping sounds share the mixer without ending.
    int loop = AudioEngine::play(wav, true, 0.5f);
    ASSERT_GE(loop, 0);
    auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        AudioEngine::update(0.01);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::Playing);

    AudioEngine::uncache(wav);  // frees the chunk under a playing channel: must stop it first
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::Error);
    AudioEngine::setBackendFactory(nullptr);
}

INSTANTIATE_TEST_SUITE_P(SdlAudioTest, SdlAudioDevice, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnAWorker" : "WhenNeeded"; });

// A device opening that nothing took over (a window that failed to start) is waited for and
// closed; the next one opens the device afresh.
TEST(SdlAudioTest, AnAbandonedOpeningClosesItsDevice) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::strcmp(driver, "dummy") != 0)
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    sdl::beginOpeningSdlAudio();
    sdl::abandonSdlAudioOpening();
    sdl::abandonSdlAudioOpening();
    sdl::beginOpeningSdlAudio();
    auto backend = sdl::makeSdlAudioBackend();
    EXPECT_STREQ(backend->name(), "sdl_mixer");
}

}  // namespace

namespace {

TEST(SdlAudioTest, NoDeviceRunsSilentAndSaysSoOnce) {
    MK_SKIP_UNDER_NODE("captures stderr");
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    auto first = sdl::makeSdlAudioBackend();
    auto second = sdl::makeSdlAudioBackend();
    std::string said = ::testing::internal::GetCapturedStderr();
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_STREQ(first->name(), "recording");
    EXPECT_STREQ(second->name(), "recording");
    // Once per process: later openings (a repeated test run) stay quiet.
    static bool firstTime = true;
    size_t count = 0;
    for (size_t at = said.find("no audio device"); at != std::string::npos;
         at = said.find("no audio device", at + 1))
        ++count;
    EXPECT_EQ(count, firstTime ? 1u : 0u) << said;
    firstTime = false;
}

}  // namespace
