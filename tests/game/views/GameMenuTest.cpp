// SPDX-License-Identifier: MIT
#include "game/views/GameMenu.h"

#include <algorithm>

#include "GameMenuFixture.h"
#include "engine/scene/Label.h"
#include "game/screen/GameLanguage.h"
#include "game/text/Text.h"
#include "game/views/ConfigView.h"
#include "game/views/GameMenuPanel.h"
#include "game/views/PauseView.h"
#include "game/views/PromoAppsStrip.h"
#include "game/views/StatisticsPanel.h"

using mk::Vec2;
using savekey::kAutoTurbo;
using savekey::kBackKeyEnabled;
using savekey::kSettingsRecord;

namespace {

template <class T>
T* findType(mk::Node* root) {
    for (mk::Node* child : root->getChildren()) {
        if (auto* hit = dynamic_cast<T*>(child))
            return hit;
        if (T* hit = findType<T>(child))
            return hit;
    }
    return nullptr;
}

class GameMenuTest : public SwipeTest {
protected:
    GameMenu* open() {
        view = GameMenu::create();
        owner->addChild(view, 10);
        view->setOnClosed([this] { ++reports; });
        harness->advance(0.5);  // the slide in
        return view;
    }
    Vec2 centre(const std::string& name) { return mk::Harness::centreOf(harness->find(name)); }
    mk::Rect tabBox() { return harness->find("Swipe_Tab")->getWorldBoundingBox(); }
    void swipeTab(float dy) {
        Vec2 from = centre("Swipe_Tab");
        harness->swipe(from, from + Vec2(0, dy), 0.15);
        harness->step();
    }
    std::string imageOf(const std::string& name) {
        return mk::stringAt(mk::Harness::dumpNode(harness->find(name)), "image");
    }
    mk::Color3B tintOf(const std::string& name) { return harness->find(name)->getColor(); }

    GameMenu* view = nullptr;
    int reports = 0;  // times the view reported
};

// The sheet starts above the screen with the tab where the game scene's own tab stands, then
// drops so that its lower edge is just below the top of the play area.
TEST_F(GameMenuTest, SheetDropsFromTheTopEdgeAndGoesBackUpOnAnUpwardSwipe) {
    view = GameMenu::create();
    owner->addChild(view, 10);
    view->setOnClosed([this] { ++reports; });
    EXPECT_FLOAT_EQ(tabBox().maxY(), 932);
    harness->advance(0.5);
    EXPECT_NEAR(tabBox().maxY(), 211, 0.5);
    EXPECT_NEAR(centre("Btn_Swipe_Turbo").y, 262, 0.5);
    takeSounds();

    swipeTab(-80);  // downwards: ignored
    EXPECT_EQ(reports, 0);
    swipeTab(80);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"Swipe_CLOSE"});
    auto* turbo = dynamic_cast<mk::Button*>(harness->find("Btn_Swipe_Turbo"));
    EXPECT_FALSE(turbo->isTouchEnabled());

    // The recognizer places the tab by its position in the sliding root, so the spot where the
    // open tab was still answers during the slide. A second upward swipe there must not report
    // the close again.
    harness->advance(0.1);
    const Vec2 openTab(288, 193);
    harness->swipe(openTab, openTab + Vec2(0, 60), 0.07);
    harness->step();
    EXPECT_EQ(reports, 1);
    harness->advance(0.3);
    EXPECT_EQ(harness->find("Swipe_Tab"), nullptr);
    EXPECT_EQ(findType<GameMenu>(owner), nullptr);
}

// One finger holds the leave button while another closes the menu: the late release must not
// open a dialog in the closing view, which would leave the back key switched off for good.
TEST_F(GameMenuTest, ButtonReleasedAfterTheCloseBeganDoesNothing) {
    store->setBool(kSettingsRecord, kBackKeyEnabled, true);
    open();
    harness->touchDown(centre("Btn_Swipe_Exit"), 1);
    harness->step();
    Vec2 from = centre("Swipe_Tab");
    harness->swipe(from, from + Vec2(0, 80), 0.15, 0);
    harness->step();
    ASSERT_EQ(reports, 1);
    // The finger follows the button up with the sheet and lets go on it.
    const Vec2 onButton = centre("Btn_Swipe_Exit");
    harness->touchMove(onButton, 1);
    harness->touchUp(onButton, 1);
    harness->step();
    EXPECT_EQ(view->pauseView(), nullptr);
    EXPECT_TRUE(store->getBool(kSettingsRecord, kBackKeyEnabled));
    EXPECT_EQ(tintOf("Btn_Swipe_Exit"), (mk::Color3B{255, 255, 255}));
}

TEST_F(GameMenuTest, MenuSwallowsTouchesAndClosesWithoutACallback) {
    view = GameMenu::create();
    owner->addChild(view, 10);
    harness->advance(0.5);
    harness->tap(288, 600);  // the sheet
    harness->tap(288, 100);  // the play area below the sheet
    EXPECT_EQ(touchesBelow, 0);
    swipeTab(80);
    harness->advance(0.5);
    EXPECT_EQ(findType<GameMenu>(owner), nullptr);
    harness->tap(288, 100);
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(GameMenuTest, HistoryPanelSitsByModeAndIsLeftOutInStepUp) {
    struct Case {
        int mode;
        bool shown;
        float y;
    };
    for (const Case& c :
         {Case{0, true, 141}, Case{1, true, 104}, Case{17, true, 104}, Case{18, false, 0}}) {
        SCOPED_TRACE(c.mode);
        store->setInt(kSettingsRecord, savekey::kGameMode, c.mode);
        GameMenu* menu = GameMenu::create();
        owner->addChild(menu, 10);
        StatisticsPanel* history = findType<StatisticsPanel>(menu);
        ASSERT_EQ(history != nullptr, c.shown);
        if (history) {
            EXPECT_FLOAT_EQ(history->getPosition().y, c.y);
            EXPECT_TRUE(history->isCascadeOpacityEnabled());
        }
        PromoAppsStrip* icons = findType<PromoAppsStrip>(menu);
        ASSERT_NE(icons, nullptr);
        EXPECT_EQ(icons->getPosition(), Vec2(288, 188));
        menu->removeFromParent();
    }
}

TEST_F(GameMenuTest, AutoTurboSwitchTogglesTheIntegerWithMatchingSoundAndPicture) {
    store->setInt(kSettingsRecord, kAutoTurbo, 0);
    open();
    EXPECT_EQ(imageOf("Btn_Swipe_Turbo"), "Swipe_Turbo_Switch_OFF.png");
    takeSounds();
    harness->tapNode("Btn_Swipe_Turbo");
    EXPECT_EQ(store->getInt(kSettingsRecord, kAutoTurbo), 1);
    EXPECT_EQ(imageOf("Btn_Swipe_Turbo"), "Swipe_Turbo_Switch_ON.png");
    harness->tapNode("Btn_Swipe_Turbo");
    EXPECT_EQ(store->getInt(kSettingsRecord, kAutoTurbo), 0);
    EXPECT_EQ(imageOf("Btn_Swipe_Turbo"), "Swipe_Turbo_Switch_OFF.png");
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"Turbo_ON", "Turbo_OFF"}));
    // The value stays an integer, as the game scene reads it.
    EXPECT_EQ(store->record(kSettingsRecord).at(kAutoTurbo).type(), mk::Value::Type::Integer);
}

TEST_F(GameMenuTest, SwitchShowsOnWhenTheMenuOpensWithAutoTurboOn) {
    store->setInt(kSettingsRecord, kAutoTurbo, 1);
    open();
    EXPECT_EQ(imageOf("Btn_Swipe_Turbo"), "Swipe_Turbo_Switch_ON.png");
}

// Two fingers on two buttons: the first one down owns the press; the second only gets its
// white tint back when lifted.
TEST_F(GameMenuTest, OnlyTheButtonTouchedFirstActs) {
    store->setInt(kSettingsRecord, kAutoTurbo, 0);
    open();
    const Vec2 turbo = centre("Btn_Swipe_Turbo"), exit = centre("Btn_Swipe_Exit");
    harness->touchDown(turbo, 0);
    harness->touchDown(exit, 1);
    harness->step();
    EXPECT_EQ(tintOf("Btn_Swipe_Turbo"), (mk::Color3B{128, 128, 128}));
    EXPECT_EQ(tintOf("Btn_Swipe_Exit"), (mk::Color3B{255, 255, 255}));
    // The finger follows the button up with the sheet and lets go on it.
    const Vec2 onButton = centre("Btn_Swipe_Exit");
    harness->touchMove(onButton, 1);
    harness->touchUp(onButton, 1);
    harness->step();
    EXPECT_EQ(view->pauseView(), nullptr);
    EXPECT_EQ(tintOf("Btn_Swipe_Exit"), (mk::Color3B{255, 255, 255}));
    harness->touchUp(turbo, 0);
    harness->step();
    EXPECT_EQ(store->getInt(kSettingsRecord, kAutoTurbo), 1);
    EXPECT_EQ(tintOf("Btn_Swipe_Turbo"), (mk::Color3B{255, 255, 255}));

    // Sliding off a button cancels it and frees the press for the next one.
    harness->touchDown(turbo, 0);
    harness->touchMove(turbo + Vec2(0, 300), 0);
    harness->touchUp(turbo + Vec2(0, 300), 0);
    harness->step();
    EXPECT_EQ(store->getInt(kSettingsRecord, kAutoTurbo), 1);
    harness->tapNode("Btn_Swipe_Exit");
    EXPECT_NE(view->pauseView(), nullptr);
}

TEST_F(GameMenuTest, SettingsViewOpensOverTheMenuAndBlocksItUntilItReportsSix) {
    const int turboBefore = store->getInt(kSettingsRecord, kAutoTurbo);
    open();
    takeSounds();
    harness->tapNode("Btn_Swipe_Config");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"Btn01_ON"});
    ConfigView* config = view->configView();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getParent(), view);
    EXPECT_EQ(config->getLocalZOrder(), 10);
    harness->advance(0.45);
    EXPECT_EQ(harness->find("Swipe_Config_Dim")->getOpacity(), 127);

    // Neither the tab nor the buttons react under the settings view.
    swipeTab(80);
    harness->tap(centre("Btn_Swipe_Turbo"));
    harness->tap(centre("Btn_Swipe_Exit"));
    harness->step();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(store->getInt(kSettingsRecord, kAutoTurbo), turboBefore);
    EXPECT_EQ(view->pauseView(), nullptr);

    ASSERT_TRUE(harness->tapNode("Btn_Close_Config"));
    EXPECT_EQ(view->configView(), nullptr);
    harness->advance(1.0);
    EXPECT_EQ(harness->find("Swipe_Config_Dim"), nullptr);
    EXPECT_EQ(findType<ConfigView>(view), nullptr);
    harness->tapNode("Btn_Swipe_Turbo");
    EXPECT_NE(store->getInt(kSettingsRecord, kAutoTurbo), turboBefore);
}

// A change of language in the settings opened over the menu relabels the menu under them at
// once: its worded buttons and its texts, with nothing left over from the old sheet, and the
// buttons still answer once the settings close.
TEST_F(GameMenuTest, TheMenuUnderTheSettingsFollowsAChangeOfLanguageAtOnce) {
    open();
    harness->tapNode("Btn_Swipe_Config");
    harness->advance(0.7);  // the settings' entrance
    auto pictureOf = [this](const std::string& name) {
        auto* button = dynamic_cast<mk::Button*>(harness->find(name));
        return button && button->getNormalFrame() ? button->getNormalFrame()->getTexture()->path()
                                                  : std::string();
    };
    auto texts = [this] {
        std::vector<std::string> out;
        std::function<void(mk::Node*)> walk = [&](mk::Node* n) {
            for (mk::Node* c : n->getChildren()) {
                if (dynamic_cast<ConfigView*>(c))
                    continue;
                if (auto* label = dynamic_cast<mk::Label*>(c))
                    out.push_back(label->getString());
                walk(c);
            }
        };
        walk(view);
        return out;
    };
    const std::vector<std::string> before = texts();
    EXPECT_EQ(pictureOf("Btn_Swipe_Config").find("/lang/"), std::string::npos);

    ASSERT_TRUE(harness->tapNode("Btn_Language"));
    ASSERT_EQ(text::current(), "en");
    for (const char* name : {"Btn_Swipe_Config", "Btn_Swipe_Exit"})
        EXPECT_NE(pictureOf(name).find("/lang/en/"), std::string::npos) << name;
    const std::vector<std::string> after = texts();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(std::find(after.begin(), after.end(), text::tr("menu.currentMode")), after.end());
    EXPECT_EQ(std::find(after.begin(), after.end(), text::trIn("ja", "menu.currentMode")),
              after.end());

    ASSERT_TRUE(harness->tapNode("Btn_Close_Config"));
    harness->advance(1.0);
    const int turbo = store->getInt(kSettingsRecord, kAutoTurbo);
    harness->tapNode("Btn_Swipe_Turbo");
    EXPECT_NE(store->getInt(kSettingsRecord, kAutoTurbo), turbo);
    gamelanguage::use(text::kDefaultLanguage);
}

TEST_F(GameMenuTest, LeaveOpensThePauseDialogAndTheBackKeyReturnsOnlyAfterCancel) {
    open();
    takeSounds();
    harness->tapNode("Btn_Swipe_Exit");
    EXPECT_FALSE(store->getBool(kSettingsRecord, kBackKeyEnabled));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"Btn02_ON"});
    PauseView* pause = view->pauseView();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getLocalZOrder(), 20);
    EXPECT_NE(harness->find("Btn_Pause_Title"), nullptr);  // the leave-play variant
    harness->advance(0.7);
    EXPECT_EQ(harness->find("Swipe_Pause_Dim")->getOpacity(), 178);

    swipeTab(80);  // the dialog covers the tab
    EXPECT_EQ(reports, 0);

    harness->tapNode("Btn_Pause_Cancel");
    EXPECT_EQ(view->pauseView(), nullptr);
    harness->advance(0.15);
    EXPECT_FALSE(store->getBool(kSettingsRecord, kBackKeyEnabled));
    harness->advance(0.1);
    EXPECT_TRUE(store->getBool(kSettingsRecord, kBackKeyEnabled));
    EXPECT_EQ(harness->find("Swipe_Pause_Dim"), nullptr);
    harness->advance(0.1);
    swipeTab(80);  // the menu works again
    EXPECT_EQ(reports, 1);
}

TEST_F(GameMenuTest, LeavingFromThePauseDialogReplacesTheScene) {
    open();
    mk::Scene* playScene = harness->scene();
    harness->tapNode("Btn_Swipe_Exit");
    harness->advance(0.7);
    harness->tapNode("Btn_Pause_Title");
    harness->advance(1.3);
    EXPECT_NE(harness->scene(), playScene);
    EXPECT_EQ(reports, 0);
}

// Pictures of the menu for a look at the layout; each one is checked to show what it claims.
TEST_F(GameMenuTest, ScreenshotsOfTheMenu) {
    auto shows = [this](const std::string& text) {
        const std::vector<std::string> texts = textsBelow(view);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    auto scene = [] { return mk::Director::getInstance()->getRunningScene(); };
    store->setInt(kSettingsRecord, savekey::kGameMode, 0);
    open();
    EXPECT_TRUE(shows("Free"));
    shot("swipe_menu_free.png");
    owner->removeAllChildren();
    store->setInt(kSettingsRecord, savekey::kGameMode, 18);
    store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, 2);
    store->setInt(savekey::kStepUpRecord, savekey::kGameCount, 40);
    open();
    EXPECT_TRUE(shows("STEP-UP 1/128"));
    EXPECT_TRUE(shows("残り88Ｇ"));
    shot("swipe_menu_stepup.png");
    owner->removeAllChildren();
    store->setInt(kSettingsRecord, savekey::kGameMode, 12);
    open();
    EXPECT_TRUE(shows("1/4096"));
    shot("swipe_menu_4096.png");
    harness->tapNode("Btn_Swipe_Config");
    harness->advance(1.0);
    EXPECT_NE(findType<ConfigView>(scene()), nullptr);
    shot("swipe_menu_config.png");
    harness->tapNode("Btn_Close_Config");
    harness->advance(1.0);
    EXPECT_EQ(findType<ConfigView>(scene()), nullptr);
    harness->tapNode("Btn_Swipe_Exit");
    harness->advance(1.0);
    EXPECT_NE(findType<PauseView>(scene()), nullptr);
    shot("swipe_menu_pause.png");
}

// ---- the mode text block ----------------------------------------------------------------

struct PanelCase {
    int mode;
    int step;
    int games;
    const char* freeMode;  // data_0 "現在のモード"
    std::vector<std::string> lines;
};

TEST_F(SwipeTest, PanelTextsFollowTheModeAndTheStepUpProgress) {
    const std::vector<PanelCase> cases = {
        {0, 0, 0, "FREE", {"現在のモード", "Free"}},
        {6, 4, 9, "FREE", {"現在のモード", "1/64"}},
        {17, 0, 0, "FREE", {"現在のモード", "1/98304"}},
        {18,
         0,
         10,
         "FREE",
         {"現在のモード", "STEP-UP 1/512", "512回転以内に引くのだ", "残り502Ｇ"}},
        {18, 8, 0, "FREE", {"現在のモード", "STEP-UP 1/2", "2回転以内に引くのだ", "残り2Ｇ"}},
        {18, 3, 5, "STEP-UP", {"現在のモード", "Free 1/64", "64回転以内に引くのだ", "残り59Ｇ"}},
        // Only the exact word marks a challenge taken up from Free.
        {18, 3, 5, "step-up", {"現在のモード", "STEP-UP 1/64", "64回転以内に引くのだ", "残り59Ｇ"}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " step " << c.step);
        store->setInt(kSettingsRecord, savekey::kGameMode, c.mode);
        store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, c.step);
        store->setInt(savekey::kStepUpRecord, savekey::kGameCount, c.games);
        store->setString(savekey::kFreeRecord, savekey::kCurrentMode, c.freeMode);
        GameMenuPanel* panel = GameMenuPanel::create();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(textsBelow(panel), c.lines);
        EXPECT_EQ(panel->mode(), c.mode);
    }
}

TEST_F(SwipeTest, PanelLinesSitCentredAtTheirHeights) {
    store->setInt(kSettingsRecord, savekey::kGameMode, 18);
    GameMenuPanel* panel = GameMenuPanel::create();
    std::vector<std::pair<float, float>> placed;  // y, font size
    for (mk::Node* child : panel->getChildren()) {
        auto* label = dynamic_cast<mk::Label*>(child);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getPosition().x, 288);
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(label->getFontFile(), "FGGenrokuMinchoKagerou2-Regular.ttf");
        placed.emplace_back(label->getPosition().y, label->getFontSize());
    }
    EXPECT_EQ(placed,
              (std::vector<std::pair<float, float>>{{607, 28}, {538, 37}, {477, 37}, {412, 55}}));
}

// A mode or step outside the tables (only a store changed in memory can hold one) shows the
// caption alone instead of reading past a table.
TEST_F(SwipeTest, PanelWithAnImpossibleModeShowsOnlyTheCaption) {
    for (auto [mode, step] : {std::pair{19, 0}, std::pair{-1, 0}, std::pair{18, 9}}) {
        store->setInt(kSettingsRecord, savekey::kGameMode, mode);
        store->setInt(savekey::kStepUpRecord, savekey::kCurrentMode, step);
        GameMenuPanel* panel = GameMenuPanel::create();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(textsBelow(panel), std::vector<std::string>{"現在のモード"});
    }
}

}  // namespace
