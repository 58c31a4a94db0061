// SPDX-License-Identifier: MIT
#include "game/screen/Overlay.h"

#include <utility>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/ViewCommon.h"

namespace view {

void later(mk::Node* owner, float seconds, std::function<void()> fn) {
    owner->runAction(
        mk::Sequence::create(mk::DelayTime::create(seconds), mk::CallFunc::create(std::move(fn))));
}

namespace {
// Starts true on every launch, whatever the save file holds.
bool backKeyOn = true;
}  // namespace

void setBackKey(bool enabled) {
    backKeyOn = enabled;
    // Written on every change, but backKeyEnabled answers from the flag alone.
    SaveStore::getInstance()->setBool(savekey::kSettingsRecord, savekey::kBackKeyEnabled, enabled);
}

bool backKeyEnabled() {
    return backKeyOn;
}

void backKeyAfter(mk::Node* owner, float seconds, std::function<bool()> keepsItClosed) {
    later(owner, seconds, [keep = std::move(keepsItClosed)] {
        // Asked when the delay ends, not when it is scheduled, so a view opened in the meantime
        // still keeps the key off. Without a function the key always comes back.
        if (!keep || !keep())
            setBackKey(true);
    });
}

mk::Sprite* openOverDimmer(mk::Node* owner, mk::Node* overlay, int z, int dimZ,
                           std::uint8_t darkness, float fadeIn) {
    // `dimZ` has to be below `z`, or the dimmer darkens the overlay too; the title uses 9 under
    // 10.
    mk::Sprite* dim = addDimSprite(owner, dimZ, darkness, fadeIn);
    owner->addChild(overlay, z);
    return dim;
}

void closeDimmer(mk::Node* owner, mk::Sprite*& dim, float fadeOut, float backKeyDelay,
                 std::function<bool()> keepsItClosed) {
    fadeOutAndRemove(dim, fadeOut);
    // The sprite removes itself once faded, so the owner's pointer is cleared now, before it can
    // dangle. A null `dim` skips the fade, yet the back key is still scheduled.
    dim = nullptr;
    backKeyAfter(owner, backKeyDelay, std::move(keepsItClosed));
}

}  // namespace view
