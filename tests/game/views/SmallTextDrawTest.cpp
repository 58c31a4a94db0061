// SPDX-License-Identifier: MIT
// Small text on the smallest phones the game is made for (360 pixels wide and up): every text
// is 11 pixels or more and stands out from what is behind it by 4.5:1, measured on frames drawn
// by the software renderer. That holds for the labels and for the captions painted into the
// pictures (buttons, plates, the dock), in both languages. Set MK_SHOTS_DIR to keep the frames.
#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "game/play/GameScene.h"
#include "game/savedata/SaveKeys.h"
#include "game/scenes/TitleScene.h"
#include "game/views/ConfigView.h"
#include "game/views/GameMenu.h"
#include "game/views/ListView.h"
#include "game/views/LoginBonusView.h"
#include "game/views/MissionView.h"
#include "game/views/PauseView.h"
#include "game/views/PromoAppsStrip.h"
#include "game/views/ResultView.h"
#include "game/views/ReviewPrompt.h"
#include "tests/game/views/Captions.h"
#include "tests/game/views/Ink.h"
#include "tests/game/views/ViewFixture.h"
#include "tests/support/FrameSizes.h"

namespace {

class SmallTextDrawTest : public ViewTest {
protected:
    void setUpServices() override { loadAudioList("audio.json"); }

    // Opens a view on a fresh plain scene, as its owner would.
    template <typename View>
    View* onOwner(int z = 10) {
        runOwnerScene();
        View* v = View::create();
        owner->addChild(v, z);
        return v;
    }
    mk::Node* runScene(mk::Scene* scene) {
        mk::Director::getInstance()->runWithScene(scene);
        harness->step();
        return scene;
    }
    GameScene* play(int mode) {
        store->setInt(savekey::kSettingsRecord, savekey::kGameMode, mode);
        runScene(GameScene::createScene());
        return contentOf<GameScene>();
    }
};

TEST_F(SmallTextDrawTest, EveryTextIsElevenPixelsAndStandsOutOnPhones) {
    // A history with freezes, so that the luck chart has its marks and their labels; the day
    // has had its bonus, so that the title opens bare.
    store->setInt64(0, "総回転数", 98765432);
    store->setInt64(0, "ゲーム数", 30000);
    store->setInt(0, "フリーズ回数", 2);
    store->setInt(0, "最短", 100);
    store->setInt(0, "最長", 20000);
    store->setInt64(savekey::kSettingsRecord, savekey::kLastLogin, 1700000000);
    struct Screen {
        const char* name;
        std::function<mk::Node*()> open;
        double settle;       // seconds for the entrance
        bool labels = true;  // the play screen's labels are lamps and segments, lit or unlit
    };
    const Screen screens[] = {
        {"title", [this] { return runScene(TitleScene::createScene()); }, 2.5},
        {"statistics",
         [this] {
             auto* v = onOwner<ListView>();
             v->createView(ListView::Content::Statistics);
             return static_cast<mk::Node*>(v);
         },
         1.6},
        {"modes",
         [this] {
             auto* v = onOwner<ListView>();
             v->createView(ListView::Content::ModeSelect);
             return static_cast<mk::Node*>(v);
         },
         1.6},
        {"settings",
         [this] {
             auto* v = onOwner<ConfigView>();
             v->create_Se_Tip();
             v->create_Bgm_Tip();
             return static_cast<mk::Node*>(v);
         },
         1.6},
        {"apps", [this] { return onOwner<PromoAppsStrip>(5); }, 1.0},
        {"login-bonus", [this] { return onOwner<LoginBonusView>(); }, 3.5},
        {"mission",
         [this] {
             auto* v = onOwner<MissionView>(30);
             v->createView(MissionView::Entrance::Plain);
             return static_cast<mk::Node*>(v);
         },
         1.5},
        {"review",
         [this] {
             auto* v = onOwner<ReviewPrompt>();
             v->createText(ReviewPrompt::Kind::Plain);
             return static_cast<mk::Node*>(v);
         },
         1.0},
        {"pause",
         [this] {
             auto* v = onOwner<PauseView>(9999);
             v->createView(PauseView::Kind::LeavePlay);
             return static_cast<mk::Node*>(v);
         },
         1.0},
        {"play", [this] { return static_cast<mk::Node*>(play(0)); }, 1.0, false},
        {"menu",
         [this] {
             GameScene* game = play(0);
             game->openGameMenu();
             return static_cast<mk::Node*>(game->getGameMenu());
         },
         1.0},
        {"result",
         [this] {
             GameScene* game = play(1);
             ResultView* view = ResultView::create({.oddsId = 1, .games = 6, .mode = 1});
             game->addChild(view, 40);
             view->start();
             return static_cast<mk::Node*>(view);
         },
         6.0},  // its buttons come in last
    };
    mk::Director* d = mk::Director::getInstance();
    for (const char* language : {"ja", "en"}) {
        text::setCurrent(language);
        mk::FileUtils::getInstance().setVariantFolder(
            std::string(language) == "ja" ? std::string() : "lang/" + std::string(language));
        atEachFrameSize(
            *harness, {{390, 844}, {360, 800}}, [&](mk::Renderer& renderer, int w, int h) {
                for (const Screen& s : screens) {
                    SCOPED_TRACE(testing::Message()
                                 << s.name << " in " << language << " at " << w << "x" << h);
                    mk::Node* view = s.open();
                    harness->advance(s.settle);
                    ink::keep(
                        ink::frame(*harness, renderer),
                        ink::shotName("small-text", std::string(s.name) + "-" + language, w, h));
                    for (mk::Label* text :
                         s.labels ? labelsBelow(view) : std::vector<mk::Label*>()) {
                        if (!text->isVisibleOnScreen() || text->getString().empty() ||
                            text->getDisplayedOpacity() == 0)
                            continue;
                        const mk::AffineTransform t = text->getNodeToWorldTransform();
                        const float pixels = text->getFontSize() * d->getContentScale() *
                                             std::min(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
                        EXPECT_GE(pixels, 11.0f) << text->getString();
                        EXPECT_GE(ink::textContrast(*harness, renderer, text), 4.5)
                            << text->getString();
                    }
                    const std::vector<captions::Measure> painted =
                        captions::measure(renderer, view);
                    EXPECT_FALSE(painted.empty()) << "no painted caption measured";
                    for (const captions::Measure& c : painted) {
                        EXPECT_GE(c.pixels, 11.0f) << c.text << " on " << c.picture;
                        EXPECT_GE(c.contrast, 4.5) << c.text << " on " << c.picture;
                    }
                }
            });
    }
}

}  // namespace
