// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mk::sdl {

// True for links the game may hand to the desktop: http or https, no control characters or
// spaces, nothing that a launcher could read as an option.
bool isOpenableLink(const std::string& url);

// Opens an http/https link with xdg-open, as a plain argument vector (never through a shell),
// without waiting for the browser. Returns false for a refused link or when no process could
// be started.
bool openLinkWithDesktop(const std::string& url);

}  // namespace mk::sdl
