#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mk {
class Application;
}

namespace mk::sdl {

// What the game hands to the desktop runtime.
struct RuntimeSetup {
    // Makes the one application object; called once, after the command line was read, the
    // window (if any) opened and the media services installed.
    std::function<std::unique_ptr<Application>()> makeApplication;
    // --demo: a stand-in application that exercises the platform layer without the game.
    std::function<std::unique_ptr<Application>()> makeDemoApplication;
    // --simulate: runs the odds laboratory with the arguments after the program name and returns
    // the exit status. Null while the game has none.
    std::function<int(const std::vector<std::string>& args)> simulate;
};

// The desktop program: reads the command line, then runs the app in a window (events, frame
// pacing at the director's animation interval, sound) or headless under a script, and returns
// the exit status: 0 done, 1 failure, 2 bad command line or script.
int runDesktop(int argc, char** argv, const RuntimeSetup& setup);

// The asset folder that belongs to a program at `exePath`: <build>/assets for a program in
// <build>/game/, <prefix>/share/movrik-kota/assets for one in <prefix>/bin/, else an "assets"
// folder beside it. Empty when none of them exists.
std::string findAssetsNextTo(const std::string& exePath);

}  // namespace mk::sdl
