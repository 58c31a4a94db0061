// SPDX-License-Identifier: MIT
#include "engine/base/AppSetup.h"

namespace mk {

namespace {
// Holds the one process-wide setup, default-built on first use; installing another replaces it
// whole.
AppSetup& current() {
    static AppSetup setup;
    return setup;
}
}  // namespace

void setAppSetup(AppSetup setup) {
    current() = std::move(setup);
}

const AppSetup& appSetup() {
    return current();
}

}  // namespace mk
