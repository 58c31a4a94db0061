// SPDX-License-Identifier: MIT
#include "game/screen/Voice.h"

namespace voice {
namespace {

// Hands each non-empty text to one registered listener, held in a function-local static; without a
// listener, or with empty text, nothing happens.
std::function<void(const std::string&)>& listener() {
    static std::function<void(const std::string&)> l;
    return l;
}

}  // namespace

void say(const std::string& text) {
    if (listener() && !text.empty())
        listener()(text);
}

void setListener(std::function<void(const std::string&)> l) {
    listener() = std::move(l);
}

}  // namespace voice
