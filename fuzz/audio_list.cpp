// SPDX-License-Identifier: MIT
// Any bytes as the audio list: read it, then ask for a file of every kind.
#include <cstdint>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "fuzz/FuzzSupport.h"
#include "game/audio/AudioManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useGameFolders();
    mk::AudioEngine::setBackendFactory(nullptr);  // the recording backend: no device
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeScratch("audio.json", data, size);
    AudioManager* m = AudioManager::getInstance();
    m->readAudioListFile((fuzz::scratchDir() / "audio.json").string());
    for (const char* name : {"title", "mission01", "Btn02_ON", "", "x"}) {
        (void)m->getFileName(AudioType::BGM, name);
        (void)m->getFileName(AudioType::SE, name);
        (void)m->getBgmLoopParams(name);
    }
    return 0;
}
