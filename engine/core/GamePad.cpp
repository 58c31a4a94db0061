// SPDX-License-Identifier: MIT
#include "engine/core/GamePad.h"

#include <algorithm>
#include <utility>

#include "engine/core/PlatformInput.h"

namespace mk {

std::optional<KeyCode> keyForPadButton(PadButton button) {
    switch (button) {
        case PadButton::A:
        case PadButton::RightTrigger:
            return KeyCode::Space;
        case PadButton::B:
        case PadButton::Back:
            return KeyCode::Back;
        case PadButton::Start:
            return KeyCode::Menu;
        case PadButton::DPadUp:
            return KeyCode::Up;
        case PadButton::DPadDown:
            return KeyCode::Down;
        case PadButton::DPadLeft:
            return KeyCode::Left;
        case PadButton::DPadRight:
            return KeyCode::Right;
        default:
            return std::nullopt;
    }
}

std::optional<PadButton> padButtonFromName(const std::string& name) {
    static const std::pair<const char*, PadButton> kNames[] = {
        {"a", PadButton::A},         {"b", PadButton::B},           {"x", PadButton::X},
        {"y", PadButton::Y},         {"back", PadButton::Back},     {"start", PadButton::Start},
        {"up", PadButton::DPadUp},   {"down", PadButton::DPadDown}, {"left", PadButton::DPadLeft},
        {"right", PadButton::DPadRight}, {"trigger", PadButton::RightTrigger},
    };
    for (const auto& [n, b] : kNames)
        if (name == n)
            return b;
    return std::nullopt;
}

bool PadKeys::holds(KeyCode key) const {
    return std::any_of(held_.begin(), held_.end(), [key](const Held& h) { return h.key == key; });
}

void PadKeys::set(std::int32_t pad, PadButton button, bool down) {
    const std::optional<KeyCode> key = keyForPadButton(button);
    if (!key)
        return;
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

void PadKeys::padGone(std::int32_t pad) {
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->pad == pad) {
            const Held h = *it++;
            set(h.pad, h.button, false);
        } else {
            ++it;
        }
    }
}

}  // namespace mk
