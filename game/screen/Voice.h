// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

// What a screen reader should hear: the screen's name when it changes, a freeze and its odds,
// the result, an unlock. Pictures and buttons on the canvas say nothing by themselves; in the
// browser this is the page's only voice (an aria-live region). Texts come from the catalogue.
namespace voice {

void say(const std::string& text);
// Called with every text said (the page's live region); none on the desktop.
void setListener(std::function<void(const std::string&)> listener);

}  // namespace voice
