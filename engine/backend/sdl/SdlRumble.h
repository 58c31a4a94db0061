#pragma once

namespace mk::sdl {

// Rumbles every connected game controller at full strength for `milliseconds` and returns
// how many took it. Controllers are opened on first sight and kept open, since closing one
// ends its rumble. Does nothing without a window (headless runs touch no devices).
int rumbleControllers(int milliseconds);

// Closes the controllers opened for rumbling (before SDL shuts down).
void closeRumbleControllers();

}  // namespace mk::sdl
