// SPDX-License-Identifier: MIT
// Any bytes as a script: parse it and, when it parses, run it against the game from a fresh
// start for at most a few hundred frames. Shots and dumps are left out: their file names come
// from the input and would write anywhere. An input with a "#save" line starts from the bytes
// after it as the save file instead of a fresh start.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/io/TextureCache.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Script.h"
#include "engine/testing/ScriptRunner.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/AppController.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveStore.h"

namespace {
constexpr int kMaxFrames = 300;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useGameFolders();
    mk::AudioEngine::setBackendFactory(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string save;
    constexpr std::string_view kSaveMark = "\n#save\n";
    if (const size_t at = text.find(kSaveMark); at != std::string::npos) {
        save = text.substr(at + kSaveMark.size());
        text.resize(at);
    }
    std::string error;
    auto script = mk::parseScript(text, "fuzz", error);
    if (!script) {
        FUZZ_CHECK(error.rfind("fuzz:", 0) == 0);
        return 0;
    }
    std::erase_if(script->commands, [](const mk::ScriptCommand& c) {
        return c.kind == mk::ScriptCommand::Kind::Shot || c.kind == mk::ScriptCommand::Kind::Dump;
    });
    fuzz::clearScratch();
    if (!save.empty())
        fuzz::writeScratch("Data_Mode.plist", reinterpret_cast<const uint8_t*>(save.data()),
                           save.size());
    SaveStore::resetForTests();
    {
        mk::Harness harness;
        AppController app;
        FUZZ_CHECK(harness.launch(app));
        mk::ScriptRunner runner(std::move(*script), harness, {}, mk::Harness::kFrameSeconds);
        for (int frame = 0; frame < kMaxFrames && runner.beforeFrame(); ++frame) {
            harness.step();
            if (mk::Director::getInstance()->isEnding())
                break;
        }
        mk::AudioEngine::end();
    }
    mk::TextureCache::getInstance().finishPreloads(true);
    AudioManager::deleteInstance();
    SaveStore::resetForTests();
    mk::AutoreleasePool::drain();
    return 0;
}
