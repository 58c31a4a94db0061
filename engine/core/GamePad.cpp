// SPDX-License-Identifier: MIT
#include "engine/core/GamePad.h"

#include <algorithm>
#include <utility>

#include "engine/core/PlatformInput.h"

namespace mk {

namespace {

// Turns game pad buttons into key events. One static PadKeys, replaced by setPadKeys and read
// through padKeys, tells keyForPadButton which key a button acts as. PadInput::set looks the key
// up, updates the set of held inputs and calls the input functions when the key as a whole goes
// down or comes up. padGone lets go of a pad's inputs through set as well.
PadKeys& keys() {
    static PadKeys k;
    return k;
}

}  // namespace

void setPadKeys(const PadKeys& k) {
    keys() = k;
}

const PadKeys& padKeys() {
    return keys();
}

std::optional<KeyCode> keyForPadButton(PadButton button) {
    const PadKeys& k = padKeys();
    switch (button) {
        case PadButton::A:
            return k.mainButton;
        case PadButton::B:
            return k.secondButton;
        case PadButton::Back:
            return k.backButton;
        case PadButton::RightTrigger:
            return k.rightTrigger;
        case PadButton::Start:
            return k.startButton;
        case PadButton::DPadUp:
            return k.dpadUp;
        case PadButton::DPadDown:
            return k.dpadDown;
        case PadButton::DPadLeft:
            return k.dpadLeft;
        case PadButton::DPadRight:
            return k.dpadRight;
        // X, Y, Guide, the sticks and the shoulders have no field in PadKeys, so they give no key.
        default:
            return std::nullopt;
    }
}

std::optional<PadButton> padButtonFromName(const std::string& name) {
    static const std::pair<const char*, PadButton> kNames[] = {
        {"a", PadButton::A},
        {"b", PadButton::B},
        {"x", PadButton::X},
        {"y", PadButton::Y},
        {"back", PadButton::Back},
        {"start", PadButton::Start},
        {"up", PadButton::DPadUp},
        {"down", PadButton::DPadDown},
        {"left", PadButton::DPadLeft},
        {"right", PadButton::DPadRight},
        {"trigger", PadButton::RightTrigger},
    };
    // The match is exact and case-sensitive: "a" is found, "A" is not.
    for (const auto& [n, b] : kNames)
        if (name == n)
            return b;
    return std::nullopt;
}

bool PadInput::holds(KeyCode key) const {
    return std::any_of(held_.begin(), held_.end(), [key](const Held& h) { return h.key == key; });
}

void PadInput::set(std::int32_t pad, PadButton button, bool down) {
    const std::optional<KeyCode> key = keyForPadButton(button);
    if (!key)
        return;
    // With A and the trigger both on Enter, A down presses Enter, the trigger down and A up change
    // nothing, and the trigger up releases it. A repeated down adds nothing to the set and presses
    // nothing.
    const bool wasHeld = holds(*key);
    if (down)
        held_.insert({pad, button, *key});
    else
        held_.erase({pad, button, *key});
    const bool isHeld = holds(*key);
    if (isHeld && !wasHeld)
        input::keyPressed(*key);
    else if (wasHeld && !isHeld)
        input::keyReleased(*key);
}

void PadInput::padGone(std::int32_t pad) {
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->pad == pad) {
            // Copied, with the iterator moved on first, because set may erase this element and end
            // any iterator or reference to it.
            const Held h = *it++;
            set(h.pad, h.button, false);
        } else {
            ++it;
        }
    }
}

}  // namespace mk
