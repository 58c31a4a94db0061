// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "engine/core/KeyCode.h"

namespace mk {

// A game pad's inputs, in the layout every common pad shares (A is the south button).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    RightTrigger,  // held past half its travel
};

// What a pad's input is to the game: its main button and the right trigger are Space (the
// lever, and the press of the focused button), B and Back the back key, the d-pad the arrow
// keys, Start the menu key. None for the inputs the game leaves alone.
std::optional<KeyCode> keyForPadButton(PadButton button);
// "a", "b", "up", "start", "trigger", ... for scripts and messages.
std::optional<PadButton> padButtonFromName(const std::string& name);

// The pads' inputs become key presses: a key is pressed when the first input that acts as it
// goes down (on any pad) and released when the last one comes up, so the trigger and A held
// together are one Space. Both a window's pads and a test's virtual pad go through here.
class PadKeys {
public:
    void set(std::int32_t pad, PadButton button, bool down);
    // The pad was unplugged: what it held is let go.
    void padGone(std::int32_t pad);

private:
    struct Held {
        std::int32_t pad;
        PadButton button;
        KeyCode key;
        auto operator<=>(const Held&) const = default;
    };
    bool holds(KeyCode key) const;
    std::set<Held> held_;
};

}  // namespace mk
