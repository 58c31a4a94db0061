// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mk::sdl {

// Fills mk::mediaServices() with SDL2_image decoding, PNG encoding and SDL2_ttf text. Safe to
// call more than once. Text needs TTF_Init, which this does; it needs no window or video.
void installMediaServices();
// Closes every cached font (before TTF_Quit or at exit).
void clearFontCache();

// The file used when a label's font is missing or empty, resolved through FileUtils.
inline constexpr const char* kDefaultFontName = "default.ttf";

}  // namespace mk::sdl
