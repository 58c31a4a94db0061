// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/platform/SocialShare.h"
#include "game/savedata/SaveKeys.h"
#include "game/scenes/TitleScene.h"
#include "tests/support/GameFixture.h"

// A share backend that remembers the posts; the test reports their results.
class RecordingShare : public SocialShareBackend {
public:
    explicit RecordingShare(std::vector<std::string>* posts) : posts_(posts) {}
    bool isAvailable(int service) override { return service == SocialShare::kTwitter; }
    void post(int, const std::string&, const std::string& imagePath) override {
        posts_->push_back(imagePath);
    }

private:
    std::vector<std::string>* posts_;
};

// The game fixture with the audio list, links recorded rather than followed, shares recorded,
// and seeded clocks that start at `kStart`.
class TitleTest : public GameTest {
protected:
    // 2023-11-14 22:13:20 UTC, the harness's default start.
    static constexpr std::int64_t kStart = 1700000000;

    TitleTest() : GameTest("title") { harnessOptions.startUnixSeconds = kStart; }

    void setUpServices() override {
        loadAudioList("data/audio.json");
        mk::Application::setOpenUrlHandler([](const std::string&) { return true; });
        SocialShare::setBackend(std::make_unique<RecordingShare>(&posts));
        SocialShare::reset();
    }
    void tearDownServices() override {
        SocialShare::reset();
        SocialShare::setBackend(std::make_unique<DesktopSocialShare>());
        mk::Application::setOpenUrlHandler(nullptr);
    }

    // A save file as a player who already took today's bonus has it.
    void bonusTakenToday() {
        store->setInt64(savekey::kSettingsRecord, savekey::kLastLogin, kStart - 60);
    }

    TitleScene* runTitle() {
        mk::Director::getInstance()->runWithScene(TitleScene::createScene());
        harness->step();
        return title();
    }
    TitleScene* title() const { return contentOf<TitleScene>(); }
    // The first node of that type anywhere below the running scene.
    mk::Node* findType(const std::string& type) const {
        return findTypeBelow(mk::Director::getInstance()->getRunningScene(), type);
    }
    static mk::Node* findTypeBelow(mk::Node* node, const std::string& type) {
        if (!node)
            return nullptr;
        if (node->typeName() == type)
            return node;
        for (mk::Node* child : node->getChildren())
            if (mk::Node* found = findTypeBelow(child, type))
                return found;
        return nullptr;
    }
    mk::Node* menuPanel() const { return harness->find("LABEL_MODE_TS")->getParent(); }
    mk::Button* dockButton(int tag) const { return menuPanel()->getChildByTag<mk::Button>(tag); }
    mk::Button* startButton() const {
        for (mk::Node* child : menuPanel()->getChildren())
            if (auto* b = dynamic_cast<mk::Button*>(child))
                if (b->getNormalImageName() == "Btn_Menu_Start.png")
                    return b;
        return nullptr;
    }
    mk::Vec2 centre(const mk::Node* node) const { return mk::Harness::centreOf(node); }

    bool backKeyFlag() const {
        return store->getBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled);
    }

    std::vector<std::string> posts;
    LinkApp app;
};
