// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/sdl/SdlMedia.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyFocus.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/PageView.h"
#include "game/app/AppController.h"
#include "game/audio/AudioManager.h"
#include "game/play/GameScene.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/scenes/TitleScene.h"
#include "tests/support/FirstStart.h"

namespace fs = std::filesystem;

namespace {

// One way of playing without a finger: the keyboard, or a pad.
struct Controls {
    const char* name;
    std::function<void(mk::Harness&)> next, left, right, press, back, menu;
    std::function<void(mk::Harness&, bool)> lever;
};

void PrintTo(const Controls& c, std::ostream* os) {
    *os << c.name;
}

Controls keyboard() {
    auto key = [](mk::KeyCode k) {
        return [k](mk::Harness& h) {
            h.keyPress(k);
            h.step();
            h.keyRelease(k);
            h.step();
        };
    };
    return {"keyboard",
            key(mk::KeyCode::Down),
            key(mk::KeyCode::Left),
            key(mk::KeyCode::Right),
            key(mk::KeyCode::Enter),
            key(mk::KeyCode::Back),
            key(mk::KeyCode::M),
            [](mk::Harness& h, bool down) {
                down ? h.keyPress(mk::KeyCode::Space) : h.keyRelease(mk::KeyCode::Space);
            }};
}

Controls pad() {
    auto button = [](mk::PadButton b) {
        return [b](mk::Harness& h) {
            h.padTap(b);
            h.step();
        };
    };
    return {"pad",
            button(mk::PadButton::DPadDown),
            button(mk::PadButton::DPadLeft),
            button(mk::PadButton::DPadRight),
            button(mk::PadButton::A),
            button(mk::PadButton::B),
            button(mk::PadButton::Start),
            [](mk::Harness& h, bool down) {
                down ? h.padPress(mk::PadButton::A) : h.padRelease(mk::PadButton::A);
            }};
}

// The real game from its start, with a save in which the 1/2 mode is open.
class KeyJourneyTest : public ::testing::TestWithParam<Controls> {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() /
                  ("mk-keys-" + std::to_string(::getpid()) + "-" + GetParam().name);
        mk::sdl::installMediaServices();
        prepareFirstStart(dataDir);
        SaveStore* store = SaveStore::getInstance();
        store->setInt(catalog::recordIndex(1), savekey::kUnlocked, 1);
        ASSERT_TRUE(store->save());
        SaveStore::resetForTests();
        harness = std::make_unique<mk::Harness>();
        app = std::make_unique<AppController>();
    }
    void TearDown() override {
        app.reset();
        harness.reset();
        AudioManager::deleteInstance();
        SaveStore::resetForTests();
        fs::remove_all(dataDir);
    }

    static mk::KeyFocus& focus() { return mk::KeyFocus::instance(); }
    static std::string nameOf(const mk::Node* n) {
        auto* b = dynamic_cast<const mk::Button*>(n);
        if (!n)
            return "(none)";
        return n->getName().empty() && b ? b->getNormalImageName() : n->getName();
    }
    // Moves the focus on until it rests on the button of that name (or picture), as a player
    // steps through a screen.
    bool focusOn(const std::string& name) {
        for (int i = 0; i < 40; ++i) {
            if (focus().isShown() && nameOf(focus().focused()) == name)
                return true;
            GetParam().next(*harness);
        }
        ADD_FAILURE() << "no focus on " << name << " (at " << nameOf(focus().focused()) << ")";
        return false;
    }
    template <class T>
    T* find() const {
        std::function<T*(mk::Node*)> below = [&](mk::Node* n) -> T* {
            if (auto* t = dynamic_cast<T*>(n))
                return t;
            for (mk::Node* child : n->getChildren())
                if (T* t = below(child))
                    return t;
            return nullptr;
        };
        mk::Scene* scene = mk::Director::getInstance()->getRunningScene();
        return scene ? below(scene) : nullptr;
    }
    bool has(const std::string& type) const {
        std::function<bool(mk::Node*)> below = [&](mk::Node* n) {
            if (n->typeName() == type)
                return true;
            for (mk::Node* child : n->getChildren())
                if (below(child))
                    return true;
            return false;
        };
        mk::Scene* scene = mk::Director::getInstance()->getRunningScene();
        return scene && below(scene);
    }

    fs::path dataDir;
    std::unique_ptr<mk::Harness> harness;
    std::unique_ptr<AppController> app;
};

// Login, title, mode select, play to a freeze, the result, the in-game menu and its settings,
// the help pages and the exit, without a single touch.
TEST_P(KeyJourneyTest, TheWholeJourneyWithoutATouch) {
    const Controls& c = GetParam();
    ASSERT_TRUE(harness->launch(*app));
    harness->advance(4.6);  // the splash, then the login bonus's entrance

    // The login bonus: the first key shows the focus on its one button, the next takes it.
    ASSERT_TRUE(has("LoginBonusView"));
    EXPECT_FALSE(focus().isShown());
    c.next(*harness);
    ASSERT_TRUE(focus().isShown());
    EXPECT_EQ(nameOf(focus().focused()), "Uketoru_Btn.png");
    c.press(*harness);
    harness->advance(1.5);
    EXPECT_FALSE(has("LoginBonusView"));
    SaveStore* store = SaveStore::getInstance();
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 2000);

    // Mode select: the list opens, the 1/2 mode is chosen and the list closes.
    ASSERT_TRUE(focusOn("Btn_Menu_Mode.png"));
    c.press(*harness);
    harness->advance(1.5);
    ASSERT_TRUE(has("ModePanel"));
    for (int i = 0; i < 40 && !(focus().focused() && focus().focused()->getTag() == 11); ++i)
        c.next(*harness);
    ASSERT_EQ(focus().focused()->getTag(), 11) << "the 1/2 mode's button";
    c.press(*harness);
    harness->advance(1.5);
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kGameMode), 1);
    EXPECT_FALSE(has("ListView"));

    // Start.
    ASSERT_TRUE(focusOn("Btn_Menu_Start.png"));
    c.press(*harness);
    harness->advance(2.0);
    GameScene* game = find<GameScene>();
    ASSERT_NE(game, nullptr);

    // The in-game menu, its settings, and closed again.
    c.menu(*harness);
    harness->advance(1.0);
    ASSERT_NE(game->getGameMenu(), nullptr);
    int icons = 0;  // the other apps' icons are in reach too
    for (mk::Node* n : focus().candidates()) icons += mk::KeyPress::of(n) != nullptr;
    EXPECT_EQ(icons, 4);
    ASSERT_TRUE(focusOn("Btn_Swipe_Config"));
    c.press(*harness);
    harness->advance(1.5);
    ASSERT_TRUE(has("ConfigView"));
    ASSERT_TRUE(focusOn("Btn_Close_Config"));
    c.press(*harness);
    harness->advance(1.5);
    EXPECT_FALSE(has("ConfigView"));
    c.menu(*harness);
    harness->advance(1.0);
    EXPECT_EQ(game->getGameMenu(), nullptr);

    // The lever until a freeze, through the presentation to the result, and back.
    for (int i = 0; i < 40 && !game->isFreezeRunning(); ++i) {
        c.lever(*harness, true);
        harness->advance(0.1);
        c.lever(*harness, false);
        harness->advance(0.3);
    }
    ASSERT_TRUE(game->isFreezeRunning());
    harness->advance(6.0);  // the freeze's delay and its presentation up to the tap
    ASSERT_NE(game->getFreezeView(), nullptr);
    c.press(*harness);
    harness->advance(5.0);
    EXPECT_EQ(game->getFreezeView(), nullptr);
    ASSERT_NE(game->getResultView(), nullptr);
    ASSERT_TRUE(focusOn("BackButton"));
    c.press(*harness);
    harness->advance(2.5);
    ASSERT_NE(find<TitleScene>(), nullptr);
    EXPECT_GE(store->getInt(catalog::recordIndex(1), savekey::kFreezeCount), 1);

    // Help: the pages turn with left and right, and the back key closes them.
    ASSERT_TRUE(focusOn("Btn_Dock_Help.png"));
    c.press(*harness);
    harness->advance(1.0);
    mk::PageView* pages = find<mk::PageView>();
    ASSERT_NE(pages, nullptr);
    c.right(*harness);
    c.right(*harness);
    harness->advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    c.left(*harness);
    harness->advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    c.back(*harness);
    harness->advance(1.5);
    EXPECT_EQ(find<mk::PageView>(), nullptr);

    // Exit: the back key asks, and the exit button ends the app.
    c.back(*harness);
    harness->advance(0.8);
    ASSERT_TRUE(has("PauseView"));
    ASSERT_TRUE(focusOn("Btn_Pause_Title"));
    c.press(*harness);
    harness->advance(1.5);
    EXPECT_TRUE(mk::Director::getInstance()->isEnding());
}

INSTANTIATE_TEST_SUITE_P(ByKeysAndByPad, KeyJourneyTest, ::testing::Values(keyboard(), pad()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
