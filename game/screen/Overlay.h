// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

namespace mk {
class Node;
class Sprite;
}  // namespace mk

// What every screen does around an overlay: a delayed call, the device's back key, and opening
// an overlay over a dimmer that fades out again when the overlay has reported its end.
namespace view {

// Runs `fn` after `seconds` of game time on `owner`'s clock; it stops with the owner.
void later(mk::Node* owner, float seconds, std::function<void()> fn);

// Whether the device's back key may act. The screens hold this, not the save file: the file
// keeps a copy (record 19's "Androidバックボタン") only because its format has always carried
// one, and a copy read back from a file never locks the key.
void setBackKey(bool enabled);
bool backKeyEnabled();
// The back key works again `seconds` from now, unless `owner` has gone by then or
// `keepsItClosed` (when given) says that something else still holds it.
void backKeyAfter(mk::Node* owner, float seconds, std::function<bool()> keepsItClosed = {});

// Adds `overlay` to `owner` at `z` over a fresh dimmer at `dimZ` that fades in to `darkness` in
// `fadeIn` seconds. Returns the dimmer, for closeDimmer.
mk::Sprite* openOverDimmer(mk::Node* owner, mk::Node* overlay, int z, int dimZ,
                           std::uint8_t darkness, float fadeIn);
// The overlay over `dim` reported its end: the dimmer fades out in `fadeOut` seconds and goes,
// and the back key works again `backKeyDelay` seconds later (as backKeyAfter). Clears `dim`.
void closeDimmer(mk::Node* owner, mk::Sprite*& dim, float fadeOut, float backKeyDelay,
                 std::function<bool()> keepsItClosed = {});

}  // namespace view
