// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/SessionRecording.h"
#include "engine/base/AppSetup.h"

namespace mk {
class Application;
}

namespace mk::sdl {

// What the game hands to the desktop runtime.
struct RuntimeSetup {
    // Who the program is and how it is drawn; installed for the whole engine before anything
    // else runs.
    AppSetup app;
    // Lines for --help about the game's own options, which its main reads before the runtime
    // does, indented as the runtime's own ("  --option ARG      what it does").
    std::string optionsUsage;
    // The last lines of --help: what the keys do in a window.
    std::string controlsUsage;
    // Makes the one application object; called once, after the command line was read, the
    // window (if any) opened and the media services installed.
    std::function<std::unique_ptr<Application>()> makeApplication;
    // The pictures the application's first frame shows, as paths in the asset folder: a window
    // starts decoding them before it opens, so that the first frame need not wait for them
    // (not for --demo).
    std::vector<std::string> firstPictures;
    // --demo: a stand-in application that exercises the platform layer without the game.
    std::function<std::unique_ptr<Application>()> makeDemoApplication;
    // What --record, F9 in a window and the replay of a recording need of the game.
    SessionServices session;
};

// The desktop program: reads the command line, then runs the app in a window (events, frame
// pacing at the director's animation interval, sound) or headless under a script, and returns
// the exit status: 0 done, 1 failure, 2 bad command line or script.
int runDesktop(int argc, char** argv, const RuntimeSetup& setup);

// The asset folder that belongs to a program at `exePath`: <build>/assets for a program in
// <build>/game/, <prefix>/share/<program>/assets for one in <prefix>/bin/, else an "assets"
// folder beside it. Empty when none of them exists.
std::string findAssetsNextTo(const std::string& exePath, const std::string& program);

}  // namespace mk::sdl
