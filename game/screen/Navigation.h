// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace mk {
class Scene;
}  // namespace mk

// Where the screens lead. The title starts play, and play, the leave dialog and a finished
// challenge go back to the title; those scenes live above the views that ask for them, so the
// app, which knows every scene, hands the way to them down once at start.
namespace navigation {

struct Destinations {
    std::function<mk::Scene*()> title;
    std::function<mk::Scene*()> play;
};

void setDestinations(Destinations destinations);

// Replaces the running scene with a new title or play scene, cross-fading over `fadeSeconds`
// when it is above 0. Without a destination set (a program error) it says so on stderr and
// stays where it is.
void goToTitle(float fadeSeconds = 0);
void goToPlay(float fadeSeconds = 0);

}  // namespace navigation
