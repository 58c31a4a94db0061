// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveStore.h"

// The ground of the game's first start over `dataDir`: the folder empty, the real asset tree
// with no search paths (the start sequence adds them), no store loaded, and the audio manager
// made afresh on the recording backend when the game first asks for it.
inline void prepareFirstStart(const std::filesystem::path& dataDir) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    auto& files = mk::FileUtils::getInstance();
    files.setWritablePath(dataDir.string());
    files.setResourceRoot(MK_ASSETS_DIR);
    files.setSearchPaths({});
    SaveStore::resetForTests();
    mk::AudioEngine::setBackendFactory(nullptr);
    AudioManager::deleteInstance();
}
