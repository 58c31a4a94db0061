// SPDX-License-Identifier: MIT
#include "game/platform/NativeCodeLauncher.h"

#include <utility>

#include "engine/core/Trace.h"

namespace {
// Holds one process-wide handler, built on first use; setVibrateHandler replaces it and Vibrate
// calls it, then traces the result.
NativeCodeLauncher::VibrateHandler& vibrateHandler() {
    static NativeCodeLauncher::VibrateHandler handler;
    return handler;
}
}  // namespace

void NativeCodeLauncher::Vibrate(int milliseconds) {
    auto& handler = vibrateHandler();
    // Calling an empty std::function would throw, so none counts as 0.
    const int devices = handler ? handler(milliseconds) : 0;
    mk::trace("vibrate", {{"ms", milliseconds}, {"devices", devices}});
}

void NativeCodeLauncher::setVibrateHandler(VibrateHandler handler) {
    vibrateHandler() = std::move(handler);
}
