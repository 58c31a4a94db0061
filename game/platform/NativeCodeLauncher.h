// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// The device's vibration. The runtime installs what "vibrate" means on its platform (the
// desktop rumbles its game controllers); without a handler a call only shows in the trace.
class NativeCodeLauncher {
public:
    // Returns how many devices were made to vibrate.
    using VibrateHandler = std::function<int(int milliseconds)>;

    static void Vibrate(int milliseconds);
    // Replaces the handler; an empty one makes Vibrate do nothing on the device.
    static void setVibrateHandler(VibrateHandler handler);
};
