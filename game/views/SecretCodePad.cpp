// SPDX-License-Identifier: MIT
#include "game/views/SecretCodePad.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/audio/AudioManager.h"
#include "game/platform/EventListenerGesture.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/ViewCommon.h"

using namespace mk;

namespace {
// Turns swipes on an invisible sprite into a string of direction characters and, at every tenth
// one, compares it with the expected code. The gesture listener set up in createArea feeds
// onSwipe, which appends to enteredCode_ and counts in swipeCount_; checkCode clears both
// together, whatever the result. A match pays out only while the kTricks[0] flag in the save is
// still true, and paying out sets it false.
constexpr float kPadCentreY = 734.0f;
constexpr float kLongTapSeconds = 0.5f;
constexpr float kSwipeDistance = 50.0f;
}  // namespace

SecretCodePad* SecretCodePad::create() {
    return createNode<SecretCodePad>();
}

Scene* SecretCodePad::createScene() {
    Scene* scene = Scene::create();
    if (SecretCodePad* layer = SecretCodePad::create())
        scene->addChild(layer);
    return scene;
}

bool SecretCodePad::init() {
    if (!Layer::init())
        return false;
    createArea();
    return true;
}

void SecretCodePad::createArea() {
    screenSize_ = Director::getInstance()->getWinSize();

    // Invisible, but its rectangle is where the code is swiped.
    pad_ = Sprite::create("Bg_Password.png");
    // Without the picture no listener is registered: init still succeeds, but the layer takes no
    // swipes.
    if (!pad_)
        return;
    pad_->setPosition(screenSize_.width / 2, kPadCentreY);
    pad_->setOpacity(0);
    addChild(pad_, 2);

    EventListenerGesture* gesture = EventListenerGesture::create();
    gesture->setLongTapThreshouldSeconds(kLongTapSeconds);
    gesture->setSwipeThreshouldDistance(kSwipeDistance);
    view::noteUnusedTaps(gesture);
    gesture->onSwipe = [this](SwipeDirection direction) { onSwipe(direction); };
    gesture->setTargetSprite(pad_);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(gesture, pad_);
}

std::string_view SecretCodePad::directionCharacter(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Up:
            return "上";
        case SwipeDirection::Down:
            return "下";
        case SwipeDirection::Left:
            return "左";
        case SwipeDirection::Right:
            return "右";
    }
    // Reached for a value outside the four enumerators; onSwipe then drops the swipe without
    // counting it.
    return {};
}

void SecretCodePad::onSwipe(SwipeDirection direction) {
    const std::string_view character = directionCharacter(direction);
    if (character.empty())
        return;
    // Swipes are counted apart from the string because its size is in bytes: ten of these
    // characters take 30 bytes in UTF-8.
    ++swipeCount_;
    enteredCode_ += character;
    if (swipeCount_ >= kCodeLength)
        checkCode();
}

void SecretCodePad::checkCode() {
    SaveStore* store = SaveStore::getInstance();
    const bool available = store->getBool(savekey::kSettingsRecord, savekey::kTricks[0]);
    // Whole blocks of ten are compared: a wrong block starts the next attempt from nothing.
    const bool match = enteredCode_ == kExpectedCode;
    // Cleared before onGranted runs, so a callback that reads the count or the code sees an empty
    // entry.
    swipeCount_ = 0;
    enteredCode_.clear();
    if (match && available) {
        AudioManager::getInstance()->playSe("Attention", false);
        store->setBool(savekey::kSettingsRecord, savekey::kTricks[0], false);
        // A stock read from an edited save file may lie near the top of int: saturate rather
        // than wrap into a negative stock.
        const std::int64_t stock =
            std::int64_t{store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock)} +
            kBonusPulls;
        // With 2147483000 in stock the sum is 2147488000, and min stores 2147483647.
        store->setInt(
            19, savekey::kAutoTurboStock,
            static_cast<int>(std::min<std::int64_t>(stock, std::numeric_limits<int>::max())));
        if (onGranted)
            onGranted();
        return;
    }
    // A right code whose bonus is already spent ends here too, with the same sound as a wrong one.
    AudioManager::getInstance()->playSe("Btn02_OFF", false);
}
