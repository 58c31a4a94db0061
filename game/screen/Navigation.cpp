// SPDX-License-Identifier: MIT
#include "game/screen/Navigation.h"

#include <cstdio>
#include <utility>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionCrossFade.h"

namespace navigation {
namespace {

// Built on first use, with both functions empty until setDestinations fills them; go() tests for
// that before calling one.
Destinations& destinations() {
    static Destinations d;
    return d;
}

void go(const std::function<mk::Scene*()>& make, const char* what, float fadeSeconds) {
    if (!make) {
        std::fprintf(stderr, "movrik-kota: no %s scene to go to\n", what);
        return;
    }
    mk::Scene* next = make();
    // A factory that returns null leaves the running scene in place, here without a message.
    if (!next)
        return;
    mk::Director* director = mk::Director::getInstance();
    if (fadeSeconds > 0)
        director->replaceScene(mk::TransitionCrossFade::create(fadeSeconds, next));
    else
        director->replaceScene(next);
}

}  // namespace

// Replaces both destinations together: a member left empty in `d` also clears the one set before.
void setDestinations(Destinations d) {
    destinations() = std::move(d);
}

void goToTitle(float fadeSeconds) {
    go(destinations().title, "title", fadeSeconds);
}

void goToPlay(float fadeSeconds) {
    go(destinations().play, "play", fadeSeconds);
}

}  // namespace navigation
