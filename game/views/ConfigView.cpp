// SPDX-License-Identifier: MIT
#include "game/views/ConfigView.h"

#include "engine/actions/EaseActions.h"
#include "game/audio/AudioManager.h"
#include "game/platform/Vibration.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/GameLanguage.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"
#include "game/views/BgmTipPanel.h"
#include "game/views/SeTipPanel.h"

using namespace mk;

namespace {

// Builds the settings sheet: three panels that spring up with buttons for two volumes, the lever
// setting, vibration, language and fewer flashes. init() creates the buttons with touch off and
// switches it on after the entrance, except for the close button, which works at once. The setting
// handlers act on a finished touch and work on the save store. They share the closing_ flag: once
// the close button has set it, a handler does no more than tint, while the sheet slides away and
// removes itself.
constexpr int kTipZ = 10;
// Each language's name is written in that language: a font with both scripts.
constexpr const char* kLanguageFont = "FGGenrokuMinchoKagerou2-Regular.ttf";
constexpr int kMaxVolume = 10;
constexpr int kVibrateMilliseconds = 400;

constexpr float kEntranceSeconds = 0.6f;
constexpr float kElasticPeriod = 0.6f;
constexpr float kCloseSeconds = 0.3f;

// Each hidden and shown pair differs only in y, so a panel moves straight up: by 404 for the sound
// and play panels, by 580 for the access panel (-118 to 462). Closing takes the same path back.
const Vec2 kSoundPanelHidden(288, -30);
const Vec2 kSoundPanelShown(288, 374);
const Vec2 kPlayPanelHidden(288, -184);
const Vec2 kPlayPanelShown(288, 220);
// The language and the fewer-flashes switch, on a third panel above the sound panel.
const Vec2 kAccessPanelHidden(288, -118);
const Vec2 kAccessPanelShown(288, 462);

const char* const kSoundPanelName = "PANEL_CONFIG1";
const char* const kPlayPanelName = "PANEL_CONFIG2";
const char* const kAccessPanelName = "PANEL_CONFIG3";
const char* const kViveOn = "Btn_Vive_ON.png";
const char* const kViveOff = "Btn_Vive_OFF.png";
const char* const kFlashOn = "Btn_Flash_ON.png";
const char* const kFlashOff = "Btn_Flash_OFF.png";
const char* const kSoundPanelPicture = "Config_Parts_BGM_Bg.png";
const char* const kPlayPanelPicture = "Config_Parts_Bg.png";
const char* const kAccessPanelPicture = "Config_Parts_Access_Bg.png";
const char* const kClosePicture = "Btn_Close_Config.png";

using Handler = void (ConfigView::*)(Ref*, Button::TouchEventType);

// A button in its panel's own coordinates: the panel is drawn at half scale, so the button
// keeps scale 1. Touch starts off; the entrance switches it on.
Button* makePanelButton(ConfigView* view, Node* panel, const std::string& picture, Vec2 at,
                        Handler handler, const std::string& name = "") {
    Button* button = Button::create(picture);
    if (!button)
        return nullptr;
    // Press feedback comes from the tint in the handlers, not from the button's own pressed
    // action.
    button->setPressedActionEnabled(false);
    button->setTouchEnabled(false);
    button->setPosition(at);
    // The handler is a member pointer, so one maker serves all the buttons; the listener ties it
    // to the view that was passed in.
    button->addTouchEventListener([view, handler](Ref* sender, Button::TouchEventType type) {
        (view->*handler)(sender, type);
    });
    panel->addChild(button, 2, name);
    return button;
}

Sprite* makePanel(const std::string& picture, Vec2 at, const std::string& name, Node* parent) {
    Sprite* panel = Sprite::create(picture);
    if (!panel)
        return nullptr;
    panel->setScale(0.5f);
    // Closing fades the panel alone; cascading is what makes the buttons on it fade along.
    panel->setCascadeOpacityEnabled(true);
    panel->setPosition(at);
    parent->addChild(panel, 1, name);
    return panel;
}

}  // namespace

ConfigView* ConfigView::create() {
    return createNode<ConfigView>();
}

ConfigView::ConfigView() {
    for (int i = 0; i < kLeverCount; ++i) {
        // Pictures count from 1 and settings from 0: setting 2 uses "Config_Btn_Lever_03_Dis.png",
        // "Config_Btn_Lever_03_OFF.png" and "Config_Btn_Lever_03.png".
        const std::string stem = "Config_Btn_Lever_0" + std::to_string(i + 1);
        leverDisPictures_[i] = stem + "_Dis.png";
        leverOffPictures_[i] = stem + "_OFF.png";
        leverOnPictures_[i] = stem + ".png";
    }
    // Setting 0 needs nothing; each further setting is opened by one unlock item.
    leverItemKeys_ = {"",
                      savekey::kItemLever5,
                      savekey::kItemLever10,
                      savekey::kItemLever100,
                      savekey::kItemLeverEndless,
                      savekey::kItemTurboEndless};
}

ConfigView::~ConfigView() = default;

bool ConfigView::init() {
    if (!Layer::init())
        return false;
    store_ = SaveStore::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();
    voice::say(text::tr("voice.settings"));

    container_ = view::makeColumn();
    container_->setPosition(windowSize_.width / 2, 0);
    addChild(container_);

    view::swallowAllTouches(this);

    Sprite* sound = makePanel(kSoundPanelPicture, kSoundPanelHidden, kSoundPanelName, container_);
    if (!sound)
        return false;
    // A null result is not handled here: the fixed buttons are tested together further down,
    // before their first unguarded use.
    seMinus_ = makePanelButton(this, sound, "Vol_Btn_MINUS.png", Vec2(74, 60),
                               &ConfigView::Event_Se_Minus, "Btn_Se_Minus");
    sePlus_ = makePanelButton(this, sound, "Vol_Btn_PLUS.png", Vec2(474, 60),
                              &ConfigView::Event_Se_Plus, "Btn_Se_Plus");
    bgmMinus_ = makePanelButton(this, sound, "Vol_Btn_MINUS.png", Vec2(678, 60),
                                &ConfigView::Event_Bgm_Minus, "Btn_Bgm_Minus");
    bgmPlus_ = makePanelButton(this, sound, "Vol_Btn_PLUS.png", Vec2(1078, 60),
                               &ConfigView::Event_Bgm_Plus, "Btn_Bgm_Plus");

    playPanel_ = makePanel(kPlayPanelPicture, kPlayPanelHidden, kPlayPanelName, container_);
    if (!playPanel_)
        return false;

    const int current = static_cast<int>(store_->leverSetting());
    for (int i = 0; i < kLeverCount; ++i) {
        // Levers stand 172 apart in the panel's own units, so setting 5 is at 146 + 860 = 1006. At
        // half scale the step is 86 in the column.
        Button* lever =
            makePanelButton(this, playPanel_, leverOffPictures_[i],
                            Vec2(146 + 172 * static_cast<float>(i), 296), &ConfigView::Event_Lever);
        if (!lever)
            return false;
        // The tag carries the setting's number on top of a base; leverButton() finds the lever by
        // it and Event_Lever turns it back into the setting.
        lever->setTag(kLeverTagBase + i);
        const bool available = leverAvailable(i);
        // The current setting is tested first, so it shows as on even if its item is missing.
        if (i == current)
            lever->loadTextureNormal(leverOnPictures_[i]);
        else if (!available)
            lever->loadTextureNormal(leverDisPictures_[i]);
        // An unowned setting never takes a touch, so it cannot be chosen here.
        if (available)
            lever->runAction(Sequence::create(DelayTime::create(kEntranceSeconds),
                                              CallFunc::create([this, lever] {
                                                  // The sheet may already be closing when this delayed
                                                  // call arrives. Closing cancels the two named timers
                                                  // but not these lever actions, so without the check
                                                  // a lever would take touches again.
                                                  if (!closing_)
                                                      lever->setTouchEnabled(true);
                                              })));
    }

    const bool vibrationOn = store_->getInt(savekey::kSettingsRecord, savekey::kVibration) != 0;
    viveSwitch_ = makePanelButton(this, playPanel_, vibrationOn ? kViveOn : kViveOff,
                                  Vec2(1006, 120), &ConfigView::Event_Vive, "Btn_Vive");
    closeButton_ = makePanelButton(this, playPanel_, kClosePicture, Vec2(576, 120),
                                   &ConfigView::Event_Btn_Close, "Btn_Close_Config");

    accessPanel_ = makePanel(kAccessPanelPicture, kAccessPanelHidden, kAccessPanelName, container_);
    if (!accessPanel_)
        return false;
    languageButton_ = makePanelButton(this, accessPanel_, "Btn_Config_Language.png", Vec2(430, 80),
                                      &ConfigView::Event_Language, "Btn_Language");
    if (languageButton_) {
        languageButton_->setTitleFontName(kLanguageFont);
        languageButton_->setTitleFontSize(40);
        languageButton_->setTitleColor(Color3B::white());
        languageButton_->setTitleText(text::tr("language.name"));
    }
    const bool fewerFlashes = store_->getBool(savekey::kSettingsRecord, savekey::kReduceFlashes);
    flashSwitch_ = makePanelButton(this, accessPanel_, fewerFlashes ? kFlashOn : kFlashOff,
                                   Vec2(1010, 80), &ConfigView::Event_Flash, "Btn_Flash");
    // Past this point all eight buttons exist, which is why the handlers use these members without
    // a null check.
    if (!seMinus_ || !sePlus_ || !bgmMinus_ || !bgmPlus_ || !viveSwitch_ || !closeButton_ ||
        !languageButton_ || !flashSwitch_)
        return false;
    // Closing must be possible from the first frame, even while the panels spring up.
    closeButton_->setTouchEnabled(true);

    // The elastic ease shoots past the target and swings back before it settles, so the panels
    // keep moving for the whole entrance.
    sound->runAction(
        EaseElasticOut::create(MoveTo::create(kEntranceSeconds, kSoundPanelShown), kElasticPeriod));
    playPanel_->runAction(
        EaseElasticOut::create(MoveTo::create(kEntranceSeconds, kPlayPanelShown), kElasticPeriod));
    accessPanel_->runAction(EaseElasticOut::create(
        MoveTo::create(kEntranceSeconds, kAccessPanelShown), kElasticPeriod));
    // Touch waits until the panels have come to rest. Both timers carry names so that closing can
    // cancel them.
    scheduleOnce(
        [this](float) {
            for (Button* b : {seMinus_, sePlus_, bgmMinus_, bgmPlus_}) b->setTouchEnabled(true);
        },
        kEntranceSeconds, "volume_touch_on");
    scheduleOnce(
        [this](float) {
            for (Button* b : {viveSwitch_, languageButton_, flashSwitch_}) b->setTouchEnabled(true);
        },
        kEntranceSeconds, "vive_touch_on");
    return true;
}

// The sound panel has no member of its own, unlike the other two; it is looked up by name and is
// null if it was not built.
Sprite* ConfigView::soundPanel() const {
    return container_ ? container_->getChildByName<Sprite>(kSoundPanelName) : nullptr;
}

bool ConfigView::leverAvailable(int setting) const {
    // Setting 0 needs no item, so it is answered before the item table is consulted.
    if (setting == 0)
        return true;
    // Guards the array index below against a setting outside the table.
    if (setting < 0 || setting >= kLeverCount)
        return false;
    // Any non-zero state counts: an item earned but not yet announced already opens its lever.
    return store_->itemState(leverItemKeys_[setting]) != ItemState::Missing;
}

// Null while the play panel does not exist or when no child has the tag, so callers test the
// result.
Button* ConfigView::leverButton(int setting) const {
    return playPanel_ ? playPanel_->getChildByTag<Button>(kLeverTagBase + setting) : nullptr;
}

// --- tips -------------------------------------------------------------------------------------

void ConfigView::create_Se_Tip() {
    // At most one effect tip is held at a time, and none is opened once the sheet is closing.
    if (seTip_ || closing_)
        return;
    seTip_ = SeTipPanel::create();
    if (!seTip_)
        return;
    addChild(seTip_, kTipZ);
    seTip_->Se_Tip_Action(0);
    // The tip reports its own deletion, and clearing the pointer then keeps later steps and the
    // close from touching a deleted panel.
    seTip_->setOnDeleted([this] { seTip_ = nullptr; });
}

void ConfigView::create_Bgm_Tip() {
    if (bgmTip_ || closing_)
        return;
    bgmTip_ = BgmTipPanel::create();
    if (!bgmTip_)
        return;
    addChild(bgmTip_, kTipZ);
    bgmTip_->Bgm_Tip_Action(0);
    bgmTip_->setOnDeleted([this] { bgmTip_ = nullptr; });
}

void ConfigView::replaceSeTip() {
    // Deleting comes first: the old tip's callback clears this same member, so if it ran after the
    // assignment below, the new tip would be lost.
    if (seTip_)
        seTip_->Se_Tip_Delete();
    seTip_ = SeTipPanel::create();
    if (!seTip_)
        return;
    addChild(seTip_, kTipZ);
    // Form 1 is for a tip opened by a volume step; create_Se_Tip() passes 0.
    seTip_->Se_Tip_Action(1);
    seTip_->setOnDeleted([this] { seTip_ = nullptr; });
}

void ConfigView::replaceBgmTip() {
    // The same order as in replaceSeTip(), for the same reason: the old tip's callback clears
    // bgmTip_.
    if (bgmTip_)
        bgmTip_->Bgm_Tip_Delete();
    bgmTip_ = BgmTipPanel::create();
    if (!bgmTip_)
        return;
    addChild(bgmTip_, kTipZ);
    bgmTip_->Bgm_Tip_Action(1);
    bgmTip_->setOnDeleted([this] { bgmTip_ = nullptr; });
}

// --- handlers ---------------------------------------------------------------------------------

void ConfigView::stepVolume(Ref* sender, Button::TouchEventType type, bool music, int delta) {
    // Stands before the filter so that the tint is told of each touch phase, not just the end.
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    const char* key = music ? savekey::kBgmVolume : savekey::kSeVolume;
    const int level = store_->getInt(savekey::kSettingsRecord, key);
    const int next = level + delta;
    // Only steps that stay within 0..10 count; at a bound the press is only heard.
    if (next >= 0 && next <= kMaxVolume) {
        store_->setInt(savekey::kSettingsRecord, key, next);
        // The level is saved as a whole step and played as a fraction: level 7 becomes volume 0.7.
        const float volume = static_cast<float>(next * 0.1);
        if (music)
            AudioManager::getInstance()->setBgmVolume(volume, true);
        else
            AudioManager::getInstance()->setSeVolume(volume);
    }
    // After the change, so the click is heard at the new effect level.
    AudioManager::getInstance()->playSe("Btn02_ON", false);
    // The tip is renewed even at a bound, where the level has not changed, so the player still
    // sees an answer to the press.
    if (music)
        replaceBgmTip();
    else
        replaceSeTip();
}

// The four volume handlers differ only in the volume they name and the direction. At level 0 a
// minus press gives -1, which fails the range check, so nothing is saved.
void ConfigView::Event_Se_Minus(Ref* sender, Button::TouchEventType type) {
    stepVolume(sender, type, false, -1);
}

void ConfigView::Event_Se_Plus(Ref* sender, Button::TouchEventType type) {
    stepVolume(sender, type, false, +1);
}

void ConfigView::Event_Bgm_Minus(Ref* sender, Button::TouchEventType type) {
    stepVolume(sender, type, true, -1);
}

void ConfigView::Event_Bgm_Plus(Ref* sender, Button::TouchEventType type) {
    stepVolume(sender, type, true, +1);
}

void ConfigView::Event_Vive(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    AudioManager::getInstance()->playSe("Btn02_ON", false);
    // The stored value, not the picture on the button, decides which way the switch goes.
    if (store_->getInt(savekey::kSettingsRecord, savekey::kVibration) == 1) {
        store_->setInt(savekey::kSettingsRecord, savekey::kVibration, 0);
        viveSwitch_->loadTextureNormal(kViveOff);
    } else {
        // Turning it on lets the player feel what a freeze will do.
        Vibration::vibrate(kVibrateMilliseconds);
        store_->setInt(savekey::kSettingsRecord, savekey::kVibration, 1);
        viveSwitch_->loadTextureNormal(kViveOn);
    }
}

void ConfigView::Event_Language(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    AudioManager::getInstance()->playSe("Btn02_ON", false);
    // Comes before the updates below, because they take their text and pictures for whatever
    // language is current by then.
    gamelanguage::choose(store_, gamelanguage::next(text::current()));
    languageChanged_ = true;
    // The sheet speaks the new language at once; what lies under it follows when it closes.
    soundPanel()->setTexture(kSoundPanelPicture);
    // The file names are the same as in init(); loading them again is what lets the pictures
    // follow the language.
    playPanel_->setTexture(kPlayPanelPicture);
    accessPanel_->setTexture(kAccessPanelPicture);
    closeButton_->loadTextureNormal(kClosePicture);
    languageButton_->setTitleText(text::tr("language.name"));
    // The owner hears of the change last, when the sheet itself has been updated.
    if (onLanguageChanged_)
        onLanguageChanged_();
}

void ConfigView::Event_Flash(Ref* sender, Button::TouchEventType type) {
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    AudioManager::getInstance()->playSe("Btn02_ON", false);
    // Holds the value being switched to: with false stored it becomes true, and the ON picture
    // then means fewer flashes.
    const bool fewer = !store_->getBool(savekey::kSettingsRecord, savekey::kReduceFlashes);
    store_->setBool(savekey::kSettingsRecord, savekey::kReduceFlashes, fewer);
    flashSwitch_->loadTextureNormal(fewer ? kFlashOn : kFlashOff);
}

void ConfigView::Event_Lever(Ref* sender, Button::TouchEventType type) {
    if (type == Button::TouchEventType::Ended && !closing_)
        AudioManager::getInstance()->playSe("Btn02_ON", false);
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node)
        return;
    // Undoes the tag offset: a tag of kLeverTagBase + 3 gives setting 3. A tag outside the levers'
    // range is dropped by the next check, before it can index the pictures.
    const int chosen = node->getTag() - kLeverTagBase;
    if (chosen < 0 || chosen >= kLeverCount)
        return;
    store_->setLeverSetting(static_cast<LeverSetting>(chosen));
    if (Button* b = leverButton(chosen))
        b->loadTextureNormal(leverOnPictures_[chosen]);
    // Turns the other open levers off, whichever was on before. With settings 0 to 2 open and 2
    // chosen, levers 0 and 1 get the OFF picture, and the locked ones keep their disabled picture.
    for (int j = 0; j < kLeverCount; ++j) {
        if (j == chosen || !leverAvailable(j))
            continue;
        if (Button* b = leverButton(j))
            b->loadTextureNormal(leverOffPictures_[j]);
    }
}

void ConfigView::Event_Btn_Close(Ref* sender, Button::TouchEventType type) {
    if (type == Button::TouchEventType::Ended && !closing_)
        AudioManager::getInstance()->playSe("Btn01_OFF", false);
    view::tintForTouch(sender, type);
    if (type != Button::TouchEventType::Ended || closing_)
        return;
    // Set before anything else, so that a second press, a new tip or a delayed lever action finds
    // the sheet already closing.
    closing_ = true;

    // A close during the entrance must not have the entrance switch anything back on.
    unschedule("volume_touch_on");
    unschedule("vive_touch_on");
    for (Button* b : {seMinus_, sePlus_, bgmMinus_, bgmPlus_, viveSwitch_, closeButton_,
                      languageButton_, flashSwitch_})
        b->setTouchEnabled(false);
    // The levers have no members of their own, so they are switched off through their tags.
    for (int i = 0; i < kLeverCount; ++i)
        if (Button* b = leverButton(i))
            b->setTouchEnabled(false);

    // The owner is told when the close begins, not when it is over: the view stays in the tree for
    // another 0.3 s.
    if (onClosed_)
        onClosed_();

    if (Sprite* sound = soundPanel()) {
        // Ends an entrance that may still be running; otherwise it and the move down would both
        // set the panel's position.
        sound->stopAllActions();
        sound->runAction(MoveTo::create(kCloseSeconds, kSoundPanelHidden));
        sound->runAction(FadeTo::create(kCloseSeconds, 0));
    }
    playPanel_->stopAllActions();
    // The move and the fade are separate actions running side by side over the same 0.3 s.
    playPanel_->runAction(MoveTo::create(kCloseSeconds, kPlayPanelHidden));
    playPanel_->runAction(FadeTo::create(kCloseSeconds, 0));
    accessPanel_->stopAllActions();
    accessPanel_->runAction(MoveTo::create(kCloseSeconds, kAccessPanelHidden));
    accessPanel_->runAction(FadeTo::create(kCloseSeconds, 0));
    // The tips are children of the view, not of a panel, so the panels' fade does not reach them
    // and they must be closed on their own.
    if (seTip_)
        seTip_->Se_Tip_Close();
    if (bgmTip_)
        bgmTip_->Bgm_Tip_Close();

    // Waits as long as the panels take to slide out, then removes the view with everything under
    // it; removing it at once would cut the slide short.
    runAction(Sequence::create(DelayTime::create(kCloseSeconds), RemoveSelf::create()));
}
