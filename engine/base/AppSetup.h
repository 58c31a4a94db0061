// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace mk {

// Who the program is and how it is drawn, as the game tells the engine before anything runs.
// The engine has no name or size of its own: its messages, the save folder, the window title
// and the headless and harness frames all come from here. The desktop main installs it
// through the runtime; test and benchmark programs install it before their first test.
struct AppSetup {
    std::string program = "app";     // command name; prefixes the engine's messages
    std::string title = "app";       // window title
    std::string dataFolder = "app";  // the save folder's name under $XDG_DATA_HOME
    std::string icon;                // window icon: a picture's path in the asset folder
    Size designSize;                 // points the game lays itself out in
    Size frameSize;                  // pixels of a headless frame and of the harness's screen
    // Points of the design's width that every screen shows whole: narrower screens fix the
    // width instead of the height (0: the height is fixed on every screen).
    float safeWidth = 0;
    // What a recorded session counts, by name ("games", ...), so that its replay can tell it
    // ended the same: the recording's last line carries one number per name.
    std::vector<std::string> sessionCounts;
};

void setAppSetup(AppSetup setup);
const AppSetup& appSetup();

}  // namespace mk
