// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace mk::sdl {

// Ways a run is ended from outside that must still save on the way out: a hang-up (a closed
// terminal, a logout), a termination or an interrupt without a window (in a window SDL turns
// those two into a quit), and a display that goes away.

// Notes SIGHUP, and SIGTERM and SIGINT too when `termAndInt`; the run then ends at the next
// frame through its ordinary end, which saves.
void catchEndingSignals(bool termAndInt);
// The signal that asked the run to end, or 0.
int endingSignal();

// On X11, when the connection to the display is lost: `beforeExit` runs (it saves), then the
// program says so and exits with status 1, as the window system leaves it no other way on.
// Replaces what an earlier call installed; nothing on other window systems.
void onLostDisplay(std::function<void()> beforeExit);

}  // namespace mk::sdl
