// SPDX-License-Identifier: MIT
#include "engine/core/KeyCode.h"

namespace mk {

namespace {

// Converts keys to script names and back; keyFromName searches through keyName, so the two agree.
// The order here must follow KeyCode from None (0) to Right (10), since the key's value is the
// index.
constexpr const char* kNamed[] = {"",          "back", "menu", "space", "enter", "tab",
                                  "backspace", "up",   "down", "left",  "right"};
constexpr int kNamedCount = sizeof kNamed / sizeof kNamed[0];

}  // namespace

std::string keyName(KeyCode key) {
    const int k = static_cast<int>(key);
    if (k >= 0 && k < kNamedCount)
        return kNamed[k];
    if (key >= KeyCode::A && key <= KeyCode::Z)
        return std::string(1, static_cast<char>('a' + (k - static_cast<int>(KeyCode::A))));
    if (key >= KeyCode::Num0 && key <= KeyCode::Num9)
        return std::string(1, static_cast<char>('0' + (k - static_cast<int>(KeyCode::Num0))));
    // F9 is 8 past F1, and 1 + 8 gives "f9".
    if (key >= KeyCode::F1 && key <= KeyCode::F12)
        return "f" + std::to_string(1 + k - static_cast<int>(KeyCode::F1));
    return "";
}

std::optional<KeyCode> keyFromName(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    // Starts at 1 to leave out None, and relies on F12 being the last key.
    for (int k = 1; k <= static_cast<int>(KeyCode::F12); ++k)
        if (keyName(static_cast<KeyCode>(k)) == name)
            return static_cast<KeyCode>(k);
    return std::nullopt;
}

}  // namespace mk
