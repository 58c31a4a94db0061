// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace mk {

// Keys the game reacts to. Back is the device's back key (Escape on a desktop keyboard).
enum class KeyCode {
    None,
    Back,
    Menu,
    Space,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// The key's name in scripts: "back", "space", "a", "7", "f9" and so on; "" for None.
std::string keyName(KeyCode key);
std::optional<KeyCode> keyFromName(const std::string& name);

}  // namespace mk
