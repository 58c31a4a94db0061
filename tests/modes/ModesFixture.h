#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/SaveKeys.h"
#include "tests/views/ViewFixture.h"

// The view fixture with the game's audio list, so that the sounds a view plays show up in the
// trace, and helpers that read the text a panel shows.
class ModesTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        mk::AudioEngine::setBackendFactory(nullptr);
        AudioManager::deleteInstance();
        AudioManager::getInstance()->readAudioListFile("data/audio.json");
    }
    void TearDown() override {
        AudioManager::deleteInstance();
        ViewTest::TearDown();
    }

    int soundsPlayed(const std::string& file) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == "audio.play" && mk::stringAt(e.fields, "file") == file;
        return n;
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

    static mk::Label* labelWithText(const mk::Node* root, const std::string& text) {
        for (mk::Label* label : labelsBelow(root))
            if (label->getString() == text)
                return label;
        return nullptr;
    }

    static std::vector<std::string> textsBelow(const mk::Node* root) {
        std::vector<std::string> out;
        for (mk::Label* label : labelsBelow(root)) out.push_back(label->getString());
        return out;
    }
};
