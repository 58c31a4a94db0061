// SPDX-License-Identifier: MIT
#include <cmath>

#include "SettingsFixture.h"
#include "engine/io/TextureCache.h"
#include "game/screen/GameLanguage.h"
#include "game/text/Text.h"

using mk::Vec2;

namespace {

// Indexed by the lever's number, which is also the value stored under kLeverSetting.
const char* const kLeverStems[6] = {"Config_Btn_Lever_01", "Config_Btn_Lever_02",
                                    "Config_Btn_Lever_03", "Config_Btn_Lever_04",
                                    "Config_Btn_Lever_05", "Config_Btn_Lever_06"};
// The suffix is the lever's state: none for the chosen one, "_OFF" for one that is owned but not
// chosen, "_Dis" for one still closed. The setting must be 0 to 5, as the index is not checked.
std::string leverPicture(int setting, const std::string& suffix) {
    return std::string(kLeverStems[setting]) + suffix + ".png";
}

TEST_F(SettingsTest, FirstUseShowsTheDefaultsAndOnlyTheFirstLeverIsOpen) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(pips(view->seTip()), 5);
    EXPECT_EQ(pips(view->bgmTip()), 5);
    EXPECT_EQ(imageOf(button("Btn_Vive")), "Btn_Vive_ON.png");
    EXPECT_EQ(imageOf(lever(0)), leverPicture(0, ""));
    EXPECT_TRUE(lever(0)->isTouchEnabled());
    // Starts at 1 because lever 0 needs no item and is open from the beginning.
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(imageOf(lever(i)), leverPicture(i, "_Dis")) << i;
        EXPECT_FALSE(lever(i)->isTouchEnabled()) << i;
    }
    // Panels and pip rows at rest, the rows over the sound panel's middle.
    Vec2 sound = mk::Harness::centreOf(harness->find("PANEL_CONFIG1"));
    EXPECT_NEAR(sound.y, 374, 0.5);
    EXPECT_NEAR(mk::Harness::centreOf(harness->find("PANEL_CONFIG2")).y, 220, 0.5);
    // The tips are children of the view and not of the panel, so only matching coordinates keep
    // the rows over it.
    EXPECT_NEAR(view->seTip()->tipLayer()->getPosition().y, 374, 0.5);
    EXPECT_NEAR(view->bgmTip()->tipLayer()->getPosition().x, sound.x, 0.5);
    shot("settings-first-use.png");
}

// An item's number is its lever's number, and both 1 and 2 count as owned. Item 4 is left unset
// and must behave like item 3, which is stored as 0.
TEST_F(SettingsTest, AnOwnedItemOpensItsLeverWhetherAnnouncedOrNot) {
    setItem(1, 1);  // earned, not yet announced
    setItem(2, 2);  // announced
    setItem(3, 0);
    setItem(5, 1);
    ASSERT_NE(open(), nullptr);
    // From here on this array hides the fixture's open(), so the view has to be opened before it.
    const bool open[6] = {true, true, true, false, false, true};
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(lever(i)->isTouchEnabled(), open[i]) << i;
        // Owned levers show "_OFF" rather than lit, since the stored choice is still lever 0.
        EXPECT_EQ(imageOf(lever(i)), leverPicture(i, open[i] ? "_OFF" : "_Dis")) << i;
    }
    // A touch on a closed lever changes nothing.
    tap(lever(3));
    EXPECT_EQ(setting(savekey::kLeverSetting), 0);
    // Though the closed lever takes no touch itself, the sheet must not let it through to the
    // layer beneath.
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(SettingsTest, ChoosingALeverLightsItAndDimsOnlyTheOwnedOthers) {
    setItem(1, 2);
    setItem(3, 2);
    setItem(5, 2);
    // Stored before open(), as the view takes the lever to light from the store when it opens.
    setSetting(savekey::kLeverSetting, 1);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(imageOf(lever(1)), leverPicture(1, ""));
    tap(lever(3));
    EXPECT_EQ(setting(savekey::kLeverSetting), 3);
    // Lever 0 counts as owned without an item, 1 goes from lit to "_OFF", 3 is now lit, and 2 and
    // 4 stay closed because nobody earned them.
    const char* expected[6] = {"_OFF", "_OFF", "_Dis", "", "_Dis", "_OFF"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(imageOf(lever(i)), leverPicture(i, expected[i])) << i;
    EXPECT_EQ(plays("Btn02_ON"), 1);
    // The grey tint of the press must be gone once the lever is released.
    EXPECT_EQ(lever(3)->getColor(), (mk::Color3B{255, 255, 255}));
    shot("settings-lever-chosen.png");
}

TEST_F(SettingsTest, VolumeStepsStopAtTheirBoundsAndReachTheAudioManager) {
    struct Case {
        const char* button;
        const char* key;
        int before, after;
    };
    const Case cases[] = {
        {"Btn_Se_Plus", savekey::kSeVolume, 9, 10},   {"Btn_Se_Plus", savekey::kSeVolume, 10, 10},
        {"Btn_Se_Minus", savekey::kSeVolume, 1, 0},   {"Btn_Se_Minus", savekey::kSeVolume, 0, 0},
        {"Btn_Bgm_Plus", savekey::kBgmVolume, 5, 6},  {"Btn_Bgm_Plus", savekey::kBgmVolume, 10, 10},
        {"Btn_Bgm_Minus", savekey::kBgmVolume, 3, 2}, {"Btn_Bgm_Minus", savekey::kBgmVolume, 0, 0},
    };
    // One view serves all the cases while the store is changed beneath it. A press must therefore
    // step from the stored value: the first case goes from 9 to 10 although the view opened at 5.
    ASSERT_NE(open(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.before));
        const bool music = std::string(c.key) == savekey::kBgmVolume;
        setSetting(c.key, c.before);
        // No case ends at level 5, so a volume of 0.5 after the press means that the audio manager
        // was not touched.
        AudioManager::getInstance()->initVolume(0.5f, 0.5f);
        // Kept only to compare addresses after the press; the panel it points to has been replaced
        // by then and must not be used.
        VolumeTipPanel* oldTip = music ? static_cast<VolumeTipPanel*>(view->bgmTip())
                                       : static_cast<VolumeTipPanel*>(view->seTip());
        // The events pile up over the cases, and the counts below are meant for this press alone.
        events.clear();

        tap(button(c.button));

        EXPECT_EQ(setting(c.key), c.after);
        // A level is a tenth of full volume, so 5 to 6 gives 0.6. At a bound nothing is passed on:
        // 10 to 10 leaves 0.5, not 1.0.
        const float expectedVolume = c.before == c.after ? 0.5f : static_cast<float>(c.after * 0.1);
        AudioManager* audio = AudioManager::getInstance();
        EXPECT_FLOAT_EQ(music ? audio->getBgmVolume() : audio->getSeVolume(), expectedVolume);
        // The click is heard at the effect level in force after the press.
        ASSERT_EQ(plays("Btn02_ON"), 1);
        // Stepping the effects from 1 to 0 thus plays its click at volume 0, and a press at a
        // bound plays it at the 0.5 set above.
        for (const auto& e : events) {
            if (e.kind == "audio.play") {
                EXPECT_FLOAT_EQ(mk::floatAt(e.fields, "volume"), audio->getSeVolume());
            }
        }
        // The pips are redrawn in place by a new tip; the old one is gone.
        VolumeTipPanel* tip = music ? static_cast<VolumeTipPanel*>(view->bgmTip())
                                    : static_cast<VolumeTipPanel*>(view->seTip());
        ASSERT_NE(tip, nullptr);
        // Holds at the bounds too, where the level stays the same but the tip is still replaced.
        EXPECT_NE(tip, oldTip);
        EXPECT_EQ(pips(tip), c.after);
        EXPECT_NEAR(tip->tipLayer()->getPosition().y, 374, 0.5);
        // One tip for each row; an old one left behind would make three.
        int tips = 0;
        for (mk::Node* child : view->getChildren())
            tips += dynamic_cast<VolumeTipPanel*>(child) != nullptr;
        EXPECT_EQ(tips, 2);
    }
    // The store changed in memory only; the file is written at the next save point.
    EXPECT_EQ(countEvents("save.write"), 0);
    EXPECT_EQ(touchesBelow, 0);
}

// Vibration is on by default, so the first press switches it off and the second on again.
TEST_F(SettingsTest, SwitchingVibrationOnVibratesOnceAndOffDoesNot) {
    ASSERT_NE(open(), nullptr);
    tap(button("Btn_Vive"));
    EXPECT_EQ(setting(savekey::kVibration), 0);
    EXPECT_EQ(imageOf(button("Btn_Vive")), "Btn_Vive_OFF.png");
    EXPECT_EQ(countEvents("vibrate"), 0);

    tap(button("Btn_Vive"));
    EXPECT_EQ(setting(savekey::kVibration), 1);
    EXPECT_EQ(imageOf(button("Btn_Vive")), "Btn_Vive_ON.png");
    // The events are not cleared between the presses, so this one vibration is the total of both.
    ASSERT_EQ(countEvents("vibrate"), 1);
    for (const auto& e : events) {
        if (e.kind == "vibrate") {
            EXPECT_EQ(mk::intAt(e.fields, "ms"), 400);
        }
    }
    EXPECT_EQ(plays("Btn02_ON"), 2);
}

TEST_F(SettingsTest, ASwitchStoredOffOpensShowingOff) {
    setSetting(savekey::kVibration, 0);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(imageOf(button("Btn_Vive")), "Btn_Vive_OFF.png");
}

// open(false) returns with the entrance still running, whereas after open() the panels are at
// rest.
TEST_F(SettingsTest, DuringTheEntranceOnlyCloseWorksAndItReportsAtOnce) {
    ASSERT_NE(open(false), nullptr);
    harness->advance(0.1);  // the springing panels bring the close button on screen at once
    for (const char* name : {"Btn_Se_Plus", "Btn_Bgm_Minus", "Btn_Vive"}) {
        EXPECT_FALSE(button(name)->isTouchEnabled()) << name;
    }
    EXPECT_FALSE(lever(0)->isTouchEnabled());
    EXPECT_TRUE(button("Btn_Close_Config")->isTouchEnabled());

    tap(button("Btn_Close_Config"));
    // Checked before the closing has run its course: the report comes with the press and not with
    // the removal of the view.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(plays("Btn01_OFF"), 1);
    harness->advance(0.35);
    EXPECT_EQ(harness->find("PANEL_CONFIG1"), nullptr);
    EXPECT_EQ(owner->getChildrenCount(), 0);
}

// The entrance enables the buttons at its end. A close begun shortly before must not have its
// switching off undone by that.
TEST_F(SettingsTest, ACloseLateInTheEntranceKeepsEverythingOff) {
    ASSERT_NE(open(false), nullptr);
    harness->advance(0.5);
    tap(button("Btn_Close_Config"));
    harness->advance(0.12);  // past the moment the entrance switches the buttons on
    // The closing must still be under way here, or there would be no buttons left for the loops
    // below to look at.
    ASSERT_NE(harness->find("Btn_Se_Plus"), nullptr);
    for (const char* name : {"Btn_Se_Minus", "Btn_Se_Plus", "Btn_Bgm_Minus", "Btn_Bgm_Plus",
                             "Btn_Vive", "Btn_Close_Config"})
        EXPECT_FALSE(button(name)->isTouchEnabled()) << name;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(lever(i)->isTouchEnabled()) << i;
    EXPECT_EQ(reports, 1);
}

TEST_F(SettingsTest, ClosingSlidesEverythingDownAndFades) {
    ASSERT_NE(open(), nullptr);
    tap(button("Btn_Se_Plus"));  // a replaced tip closes with the rest
    tap(button("Btn_Close_Config"));
    EXPECT_EQ(reports, 1);
    // A press during the closing must be ignored: the level stays at the 6 reached by the first
    // press instead of going to 7.
    tap(button("Btn_Se_Plus"));
    EXPECT_EQ(setting(savekey::kSeVolume), 6);
    // Late enough for the sheet to be below the screen and nearly faded, but before the view is
    // removed, so its nodes can still be examined.
    harness->advance(0.25);
    mk::Node* sound = harness->find("PANEL_CONFIG1");
    ASSERT_NE(sound, nullptr);
    EXPECT_LT(sound->getPosition().y, 0);
    EXPECT_LT(sound->getOpacity(), 60);
    // This is the tip made by the first press. A closing that moved only the tips present at the
    // opening would leave it at 374.
    EXPECT_LT(view->seTip()->tipLayer()->getPosition().y, 0);
    EXPECT_LT(view->bgmTip()->tipLayer()->getOpacity(), 60);
    harness->advance(0.1);
    // The view has left its owner by now, so from here on only the owner and the counters are
    // read.
    EXPECT_EQ(owner->getChildrenCount(), 0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(touchesBelow, 0);
}

// Built by hand instead of through open(), so that no callback is set; the close must cope with
// having nobody to report to.
TEST_F(SettingsTest, WithoutACallbackTheViewStillCloses) {
    view = ConfigView::create();
    ASSERT_NE(view, nullptr);
    owner->addChild(view, 10);
    harness->advance(0.7);
    tap(button("Btn_Close_Config"));
    harness->advance(0.35);
    EXPECT_EQ(owner->getChildrenCount(), 0);
}

TEST_F(SettingsTest, TouchesAroundThePanelsNeverReachTheOwner) {
    ASSERT_NE(open(), nullptr);
    // Both points lie off the panels, the first far above the sound panel's middle at 374, the
    // second in the bottom left corner. The sheet swallows such touches and does not take them as
    // a close.
    harness->tap(Vec2(288, 900));
    harness->tap(Vec2(10, 10));
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(reports, 0);
}

TEST_F(SettingsTest, AGreyTintWhileHeldAndWhiteWhenCancelled) {
    ASSERT_NE(open(), nullptr);
    mk::Button* plus = button("Btn_Se_Plus");
    // Pressed and released separately, since a tap would be over before the held state could be
    // seen.
    harness->touchDown(mk::Harness::centreOf(plus));
    harness->step();
    EXPECT_EQ(plus->getColor(), (mk::Color3B{128, 128, 128}));
    harness->touchUp(Vec2(288, 900));  // let go outside: cancelled, no step
    harness->step();
    EXPECT_EQ(plus->getColor(), (mk::Color3B{255, 255, 255}));
    // Still the default level: the step and its click belong to a completed press, not to the
    // touch going down.
    EXPECT_EQ(setting(savekey::kSeVolume), 5);
    EXPECT_EQ(plays("Btn02_ON"), 0);
}

TEST_F(SettingsTest, AMissingPictureYieldsNoViewRatherThanASheetWithoutClose) {
    // Both are needed: without search paths no file is found, but pictures loaded earlier would
    // still come from the cache.
    mk::FileUtils::getInstance().setSearchPaths({});
    mk::TextureCache::getInstance().removeAllTextures();
    EXPECT_EQ(ConfigView::create(), nullptr);
}

// The panels are used here without a ConfigView, so the test itself adds them, starts their
// entrance and deletes them.
TEST_F(SettingsTest, TipPanelsShowTheirLevelAndReportTheirDeletion) {
    struct Case {
        bool music;
        int level, shown;
        // Where the first pip stands in the row; not checked at level 0, which has none.
        float firstX;
    };
    // A level beyond the ten the panel has room for (a damaged record) draws ten pips.
    const Case cases[] = {
        {false, 0, 0, 148}, {false, 10, 10, 148}, {true, 7, 7, 752}, {true, 15, 10, 752}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + " level " + std::to_string(c.level));
        // Stored before the panel is created, because that is when it reads its level.
        setSetting(c.music ? savekey::kBgmVolume : savekey::kSeVolume, c.level);
        VolumeTipPanel* tip = c.music ? static_cast<VolumeTipPanel*>(BgmTipPanel::create())
                                      : static_cast<VolumeTipPanel*>(SeTipPanel::create());
        ASSERT_NE(tip, nullptr);
        // The callback holds a reference to this local, so the panel has to be deleted before the
        // iteration ends.
        int deleted = 0;
        tip->setOnDeleted([&] { ++deleted; });
        owner->addChild(tip);
        tip->tipAction(0);
        // The row starts below the screen's lower edge and rises to its place over the panel
        // within the 0.7 seconds that follow.
        EXPECT_NEAR(tip->tipLayer()->getPosition().y, -30, 0.5);
        harness->advance(0.7);
        EXPECT_NEAR(tip->tipLayer()->getPosition().y, 374, 0.5);
        ASSERT_EQ(pips(tip), c.shown);
        if (c.shown > 0) {
            EXPECT_FLOAT_EQ(tip->tipLayer()->getChildren().front()->getPosition().x, c.firstX);
            // The pips are 28 apart: ten effect pips end at 148 + 28 * 9 = 400, seven music pips
            // at 752 + 28 * 6 = 920. Level 15 is cut to ten, so its last one is at 752 + 252 =
            // 1004.
            EXPECT_FLOAT_EQ(tip->tipLayer()->getChildren().back()->getPosition().x,
                            c.firstX + 28.0f * static_cast<float>(c.shown - 1));
        }
        tip->tipDelete();
        // No time has passed since tipDelete(), so the report and the removal both happen within
        // the call.
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(tip->getParent(), nullptr);
    }
}

}  // namespace

namespace {

// On a wider screen the pip rows must stay over the panels, which sit in the centred column.
TEST_F(SettingsTest, OnAWideScreenThePipsStayOverTheCentredPanel) {
    mk::HarnessOptions wide;
    wide.widthPixels = 1024;
    wide.heightPixels = 1024;
    // The old harness goes first; assigning the new one directly would build it while the old one
    // still exists.
    harness.reset();
    harness = std::make_unique<mk::Harness>(wide);
    mk::Scene* scene = mk::Scene::create();
    // The fixture's owner belonged to the scene of the old harness, and open() needs one in the
    // new scene to put the view on.
    owner = mk::Layer::create();
    scene->addChild(owner);
    mk::Director::getInstance()->runWithScene(scene);
    harness->step();
    ASSERT_NE(open(), nullptr);
    const Vec2 sound = mk::Harness::centreOf(harness->find("PANEL_CONFIG1"));
    EXPECT_NEAR(sound.x, 512, 0.5);
    // Both rows are held against the sound panel, as the effect and the music pips share it.
    for (VolumeTipPanel* tip : {static_cast<VolumeTipPanel*>(view->seTip()),
                                static_cast<VolumeTipPanel*>(view->bgmTip())}) {
        // Compared by their centres on the screen, since row and panel do not have the same
        // parent.
        const Vec2 row = mk::Harness::centreOf(tip->tipLayer());
        EXPECT_NEAR(row.x, sound.x, 0.5);
        EXPECT_NEAR(row.y, sound.y, 0.5);
    }
}

}  // namespace

// The language button names the language shown; pressing it turns to the next one, saves it,
// and the sheet's own pictures speak it at once. The fewer-flashes switch is a plain setting.
TEST_F(SettingsTest, TheLanguageAndFewerFlashesAreChosenAndSaved) {
    ASSERT_NE(open(), nullptr);
    // The sprite is kept over the language changes: the sheet swaps the picture of the same node
    // and does not build a new one.
    auto* panel = dynamic_cast<mk::Sprite*>(harness->find("PANEL_CONFIG2"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(button("Btn_Language")->getTitleText(), "日本語");
    // Pictures of the default language lie outside any "/lang/" folder, those of another one below
    // "/lang/" and its code.
    EXPECT_EQ(panel->getTexture()->path().find("/lang/"), std::string::npos);
    EXPECT_FALSE(view->languageChanged());

    // One press has to reach the store, the current language, the button's title and the pictures,
    // without the sheet being opened again.
    tap(button("Btn_Language"));
    EXPECT_EQ(store->getString(savekey::kSettingsRecord, savekey::kLanguage), "en");
    EXPECT_EQ(text::current(), "en");
    EXPECT_EQ(button("Btn_Language")->getTitleText(), "English");
    EXPECT_NE(panel->getTexture()->path().find("/lang/en/"), std::string::npos);
    EXPECT_TRUE(view->languageChanged());

    tap(button("Btn_Language"));  // round to the first again
    EXPECT_EQ(store->getString(savekey::kSettingsRecord, savekey::kLanguage), "ja");
    EXPECT_EQ(panel->getTexture()->path().find("/lang/"), std::string::npos);

    EXPECT_EQ(imageOf(button("Btn_Flash")), "Btn_Flash_OFF.png");
    tap(button("Btn_Flash"));
    EXPECT_TRUE(store->getBool(savekey::kSettingsRecord, savekey::kReduceFlashes));
    EXPECT_EQ(imageOf(button("Btn_Flash")), "Btn_Flash_ON.png");
    tap(button("Btn_Flash"));
    EXPECT_FALSE(store->getBool(savekey::kSettingsRecord, savekey::kReduceFlashes));
    // The language in use outlives the view, so the default is put back for whatever runs next.
    gamelanguage::use(text::kDefaultLanguage);
}
