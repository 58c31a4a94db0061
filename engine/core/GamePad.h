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

// What a pad's controls are to the app: each one the key it stands for, or nothing. The app
// says so before the window opens; until it does, a pad does nothing.
struct PadKeys {
    std::optional<KeyCode> mainButton;    // A, the bottom face button
    std::optional<KeyCode> secondButton;  // B, the right face button
    std::optional<KeyCode> backButton;
    std::optional<KeyCode> rightTrigger;  // held past half its travel
    std::optional<KeyCode> startButton;
    std::optional<KeyCode> dpadUp, dpadDown, dpadLeft, dpadRight;
};
void setPadKeys(const PadKeys& keys);
const PadKeys& padKeys();

// The key a pad's input stands for (padKeys), if any.
std::optional<KeyCode> keyForPadButton(PadButton button);
// "a", "b", "up", "start", "trigger", ... for scripts and messages.
std::optional<PadButton> padButtonFromName(const std::string& name);

// The pads' inputs become key presses: a key is pressed when the first input that acts as it
// goes down (on any pad) and released when the last one comes up, so the trigger and A held
// together are one press. Both a window's pads and a test's virtual pad go through here.
class PadInput {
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
