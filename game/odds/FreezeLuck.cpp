// SPDX-License-Identifier: MIT
#include "game/odds/FreezeLuck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/savedata/ModeCatalog.h"
#include "game/text/Text.h"

namespace luck {

double freezeChance(int mode) {
    if (mode == catalog::kFreeMode)
        return 15.0 / 65536.0;
    if (!catalog::isModeId(mode) || mode == catalog::kStepUpMode)
        return 0;
    return 1.0 / catalog::kModes[mode].oddsDenominator;
}

// q^n for q = 1 - p, without the rounding of pow(1 - p, n) when p is tiny.
static double missAll(double chance, double games) {
    return std::exp(games * std::log1p(-chance));
}

double shareWithin(double chance, double games) {
    if (chance <= 0 || games <= 0)
        return 0;
    if (chance >= 1)
        return 1;
    return -std::expm1(games * std::log1p(-chance));
}

double luckierThanByShortest(double chance, std::int64_t freezes, std::int64_t shortest) {
    if (chance <= 0 || freezes <= 0 || shortest <= 0)
        return 0;
    // Every one of the other player's freezes took more than `shortest` games.
    return chance >= 1
               ? 0
               : missAll(chance, static_cast<double>(shortest) * static_cast<double>(freezes));
}

double luckierThanByLongest(double chance, std::int64_t freezes, std::int64_t longest) {
    if (chance <= 0 || freezes <= 0 || longest <= 0 || chance >= 1)
        return 0;
    // At least one of the other player's freezes took more than `longest` games:
    // 1 - (1 - q^L)^k, kept exact where q^L is tiny.
    const double tail = missAll(chance, static_cast<double>(longest));
    return -std::expm1(static_cast<double>(freezes) * std::log1p(-tail));
}

std::string percent(double share) {
    const double p = share * 100;
    char text[32];
    for (int decimals = 1;; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, p);
        const double shown = std::atof(text);
        const bool misleading = (shown == 0 && p > 0) || (shown == 100 && p < 100);
        if (!misleading)
            return text;
        if (decimals == 6) {
            std::snprintf(text, sizeof text, "%.2g", p);
            return text;
        }
    }
}

std::string line(const std::string& which, std::int64_t games, double share) {
    return text::tr(which + (games == 1 ? ".one" : ".many"),
                    {std::to_string(games), percent(share)});
}

}  // namespace luck
