// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Application.h"

namespace mk {
class Scene;
}

// The application object: sets up the view, the save data, the asset search paths and the
// sounds, runs the first scene, and pauses and resumes the game around background periods.
class AppController : public mk::Application {
public:
    AppController();
    ~AppController() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Hands the screens the way to the title and to play (see game/screen/Navigation.h).
    static void installDestinations();

    // The sound effects preloaded at start, in order.
    static const char* const kPreloadedSe[19];

protected:
    // The startup scene; a seam for tests that check what holds when the first scene starts.
    virtual mk::Scene* createFirstScene();

private:
    // Announces unlocks that the player earned in another app (a post or the store page).
    void pickUpOutsideUnlocks();
};
