// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "game/savedata/SaveKeys.h"
#include "game/views/BgmTipPanel.h"
#include "game/views/ConfigView.h"
#include "game/views/SeTipPanel.h"
#include "tests/support/GameFixture.h"

// The game fixture with the audio list, and a plain owner layer with a listener that counts
// whatever gets past the settings.
class SettingsTest : public GameTest {
protected:
    SettingsTest() : GameTest("settings") {}

    void setUpServices() override { loadAudioList("audio.json"); }

    void SetUp() override {
        GameTest::SetUp();
        runOwnerScene();
        events.clear();
    }

    // Opens the settings as their owners do; `entrance` false stays on the first frame.
    ConfigView* open(bool entrance = true) {
        view = ConfigView::create();
        if (!view)
            return nullptr;
        owner->addChild(view, 10);
        view->create_Se_Tip();
        view->create_Bgm_Tip();
        view->setOnClosed([this] { ++reports; });
        if (entrance)
            harness->advance(0.7);
        return view;
    }

    mk::Button* button(const std::string& name) const {
        return dynamic_cast<mk::Button*>(harness->find(name));
    }
    mk::Button* lever(int setting) const {
        return dynamic_cast<mk::Button*>(harness->findByTag(ConfigView::kLeverTagBase + setting));
    }
    static std::string imageOf(const mk::Node* node) {
        return node ? mk::stringAt(mk::Harness::dumpNode(node), "image") : "";
    }
    void tap(const mk::Node* node) { harness->tap(mk::Harness::centreOf(node)); }

    // Pips shown by a tip, and the x of the first one in the tip's row.
    static int pips(VolumeTipPanel* tip) {
        return tip && tip->tipLayer() ? static_cast<int>(tip->tipLayer()->getChildrenCount()) : -1;
    }

    int plays(const std::string& sound) const {
        return soundsPlayed(AudioManager::getInstance()->getFileName(AudioType::SE, sound));
    }

    int setting(const char* key) const { return store->getInt(savekey::kSettingsRecord, key); }
    void setSetting(const char* key, int v) { store->setInt(savekey::kSettingsRecord, key, v); }
    void setItem(int lever, int state) {
        store->setInt(savekey::kItemsRecord, savekey::kItems[lever - 1], state);
    }

    ConfigView* view = nullptr;
    int reports = 0;  // times the view reported
};
