// SPDX-License-Identifier: MIT
#include "game/platform/Vibration.h"

#include <utility>

#include "engine/core/Trace.h"

namespace {
// Both methods share this single handler slot, created on first use and empty until setHandler
// fills it.
Vibration::Handler& vibrateHandler() {
    static Vibration::Handler handler;
    return handler;
}
}  // namespace

void Vibration::vibrate(int milliseconds) {
    auto& handler = vibrateHandler();
    // The test keeps an empty handler from being called.
    const int devices = handler ? handler(milliseconds) : 0;
    mk::trace("vibrate", {{"ms", milliseconds}, {"devices", devices}});
}

void Vibration::setHandler(Handler handler) {
    vibrateHandler() = std::move(handler);
}
