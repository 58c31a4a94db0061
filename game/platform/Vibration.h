// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// The device's vibration. The runtime installs what "vibrate" means on its platform (the
// desktop rumbles its game controllers); without a handler a call only shows in the trace.
class Vibration {
public:
    // Returns how many devices were made to vibrate.
    using Handler = std::function<int(int milliseconds)>;

    static void vibrate(int milliseconds);
    // Replaces the handler; an empty one makes vibrate do nothing on the device.
    static void setHandler(Handler handler);
};
