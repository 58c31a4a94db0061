// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mk::sdl {

// The desktop runtime's command line.
struct RuntimeOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool demo = false;  // the engine's demo scene instead of the game
    std::string dataDir;
    std::string assetsDir;
    // --picture-cache DIR: where decoded pictures are kept between runs (a window keeps them in
    // the player's cache folder by itself; headless and scripted runs only when given this).
    std::string pictureCache;
    int width = 0, height = 0;  // pixels; 0 = the largest window of the frame's shape that fits
    std::optional<std::uint64_t> seed;
    std::string scriptFile;
    std::string traceFile;
    // --record FILE: the session is written as a script that replays it.
    std::string recordFile;
    // --renderer gl|cpu|auto for a window; empty when not given (the environment may choose).
    std::string renderer;
    // Every argument after the program's name, as given (a new recording starts the program
    // again with them).
    std::vector<std::string> arguments;
};

// Parses argv. On a bad option returns false with a one-line message in `error`.
bool parseRuntimeOptions(int argc, const char* const* argv, RuntimeOptions& out,
                         std::string& error);

struct RuntimeSetup;

// Usage text for --help and after a bad option: the runtime's options with the setup's
// defaults, then the game's own options and controls from the setup.
std::string runtimeUsage(const RuntimeSetup& setup);

}  // namespace mk::sdl
