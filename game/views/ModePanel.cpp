// SPDX-License-Identifier: MIT
#include "game/views/ModePanel.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/audio/AudioManager.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

namespace {

struct ButtonSlot {
    float width, x, y;
};

// Free spans the top row; 1/2 to 1/16 form a two-by-two block at the top of the left column,
// 1/32 to 1/512 fill the rest of it and the rarer odds the right column, rows 62 points apart.
ButtonSlot placeOf(int mode) {
    if (mode == 0)
        return {501, 288, 666};
    if (mode <= 4)
        return {112, (mode % 2 == 1) ? 91.0f : 222.0f, mode <= 2 ? 518.0f : 456.0f};
    if (mode <= 9)
        return {244, 156, static_cast<float>(456 - (62 * mode - 248))};
    if (mode <= 17)
        return {244, 420, static_cast<float>(580 - (62 * mode - 558))};
    return {244, 156, 84};
}

const char* pictureOf(ModePanel::ButtonState state) {
    switch (state) {
        case ModePanel::ButtonState::Locked:
            return "Bg_Boder_01.png";
        case ModePanel::ButtonState::Open:
            return "Bg_Boder_02.png";
        case ModePanel::ButtonState::Cleared:
            return "Bg_Boder_03.png";
    }
    return "Bg_Boder_01.png";
}

const Color3B kHeldTitle{0, 255, 0};
const Color3B kLockedName{168, 166, 180};
// Points at a locked plate's right end that its lock mark takes.
constexpr float kLockRoom = 24.0f;
// A locked name keeps this clear of the plate's left end and of the mark.
constexpr float kNameMargin = 6.0f;
// The smallest a long locked name gets: 11 pixels on the narrowest phone the game is made for
// (a 576-point column on 360 pixels).
constexpr float kSmallestName = 18.0f;

}  // namespace

ModePanel* ModePanel::create() {
    return createNode<ModePanel>();
}

ModePanel::ButtonState ModePanel::stateOf(const SaveStore* store, int mode) {
    using namespace savekey;
    if (store->getInt(mode, kUnlocked) == 0)
        return ButtonState::Locked;
    if (store->getInt64(mode, kFreezeCount) == 0)
        return ButtonState::Open;
    // A freeze in STEP-UP is one cleared step; the mode counts as cleared only once a whole
    // ladder was climbed, down to 1/2.
    if (mode == catalog::kStepUpMode &&
        store->getInt64(mode, std::string(catalog::ladderClearCounter())) == 0)
        return ButtonState::Open;
    return ButtonState::Cleared;
}

bool ModePanel::init() {
    if (!Layer::init())
        return false;
    voice::say(text::tr("voice.modes"));
    store_ = SaveStore::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();

    Label* heading = Label::createWithTTF(text::tr("modes.heading"), "Hoefler Text.ttf", 48);
    heading->setPosition(288, 726);
    addChild(heading, 2);

    Label* hint =
        Label::createWithTTF(text::tr("modes.hint"), "FGGenrokuMinchoKagerou2-Regular.ttf", 24);
    hint->setPosition(288, 592);
    addChild(hint, 2);

    for (int mode = 0; mode < catalog::kModeCount; ++mode) addModeButton(mode);
    return true;
}

void ModePanel::addModeButton(int mode) {
    const ButtonState state = stateOf(store_, mode);
    Button* button = Button::create(pictureOf(state));
    if (!button)
        return;
    const ButtonSlot place = placeOf(mode);
    button->setScale9Enabled(true);
    button->setContentSize(Size(place.width, 48));
    button->setPosition(Vec2(place.x, place.y));
    button->setPressedActionEnabled(false);
    button->setTitleText(std::string(catalog::kModes[mode].panelTitle));
    button->setTitleFontName("");
    button->setTitleFontSize(28);
    button->setTitleColor(Color3B::white());
    if (state == ButtonState::Locked) {
        button->setTouchEnabled(false);
        button->setOpacity(51);
        // The plate stays dimmed; its name is drawn beside it, undimmed in a muted silver, left
        // of a lock mark at the plate's right end, so that a locked mode still reads.
        button->getTitleLabel()->setVisible(false);
        const float right = place.x + place.width / 2;
        const float left = place.x - place.width / 2 + kNameMargin;
        const float end = right - kLockRoom - kNameMargin;
        Label* name = Label::createWithTTF(std::string(catalog::kModes[mode].panelTitle), "", 28);
        // A long name (STEP-UP MODE in a wide Latin face) takes a smaller size to keep clear of
        // the plate's end and the mark.
        while (name->getContentSize().width > end - left && name->getFontSize() > kSmallestName)
            name->setFontSize(name->getFontSize() - 1);
        name->setColor(kLockedName);
        name->setPosition((left + end) / 2, place.y);
        addChild(name, 3, "LockedName");
        if (Sprite* lock = Sprite::create("Icon_Lock.png")) {
            lock->setScale(0.5f);
            lock->setPosition(right - kLockRoom / 2 - 2, place.y);
            addChild(lock, 3, "LockMark");
        }
    }
    button->addTouchEventListener(
        [this](Ref* sender, Button::TouchEventType type) { Event_Btn_List(sender, type); });
    addChild(button, 2, kFirstButtonTag + mode);
}

void ModePanel::Event_Btn_List(Ref* sender, Button::TouchEventType type) {
    auto* button = dynamic_cast<Button*>(sender);
    if (!button)
        return;
    switch (type) {
        case Button::TouchEventType::Began:
            if (!getUserObject() && !closed_) {
                setUserObject(button);
                button->setTitleColor(kHeldTitle);
            }
            return;
        case Button::TouchEventType::Canceled:
            button->setTitleColor(Color3B::white());
            if (getUserObject() == button)
                setUserObject(nullptr);
            return;
        case Button::TouchEventType::Moved:
            return;
        case Button::TouchEventType::Ended:
            break;
    }

    button->setTitleColor(Color3B::white());
    if (getUserObject() != button)
        return;
    setUserObject(nullptr);
    // A touch that was already down when the buttons were switched off (the close button, or
    // a choice made a moment earlier) still ends here; it must not choose a second time.
    if (closed_)
        return;
    AudioManager::getInstance()->playSe("Mode_CLOSE", false);
    btn_false();
    const int chosen = button->getTag() - kFirstButtonTag;
    store_->setInt(savekey::kSettingsRecord, savekey::kGameMode, chosen);
    if (onChosen_)
        onChosen_(chosen);
}

void ModePanel::btn_false() {
    closed_ = true;
    for (int mode = 0; mode < catalog::kModeCount; ++mode)
        if (auto* button = getChildByTag<Button>(kFirstButtonTag + mode))
            button->setTouchEnabled(false);
}
