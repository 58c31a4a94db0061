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
    int width = 0, height = 0;  // pixels; 0 = the largest 9:16 window that fits
    std::optional<std::uint64_t> seed;
    std::string scriptFile;
    std::string traceFile;
    // --simulate: the arguments after the program name, all of them, for the odds laboratory.
    bool simulate = false;
    std::vector<std::string> simulateArgs;
};

// Parses argv. On a bad option returns false with a one-line message in `error`.
bool parseRuntimeOptions(int argc, const char* const* argv, RuntimeOptions& out,
                         std::string& error);

// Usage text for --help and after a bad option.
std::string runtimeUsage(const std::string& program);

}  // namespace mk::sdl
