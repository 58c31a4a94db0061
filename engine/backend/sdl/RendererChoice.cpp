// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace mk::sdl {

// Turns renderer names into a choice and judges from driver strings and device nodes whether GL
// would run on the CPU. chooseRenderer relies on parseRendererChoice leaving `out` untouched when
// it returns false, so a name that fails to parse keeps the automatic default.
bool parseRendererChoice(const std::string& text, RendererChoice& out) {
    if (text == "gl")
        out = RendererChoice::gl;
    else if (text == "cpu")
        out = RendererChoice::cpu;
    else if (text == "auto")
        out = RendererChoice::automatic;
    else
        return false;
    return true;
}

bool glDrawsInSoftware(const std::string& glRenderer) {
    std::string s = glRenderer;
    // The names below are in lower case, so the copy is lowered first; "llvmpipe (LLVM 15.0.7, 256
    // bits)" then matches by its first word.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Mesa's rasterisers (and zink or the d3d12 layer on top of them), the browsers' and
    // the other systems' fallbacks.
    for (const char* name :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader",
          "gdi generic", "basic render driver", "apple software renderer"})
        if (s.find(name) != std::string::npos)
            return true;
    return false;
}

bool noGpuDevice() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    // With the error code, a missing /dev/dri gives an empty loop instead of an exception, and the
    // test after it decides.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 is a prefix test: "renderD128" counts, "by-path" does not.
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0)
            return false;
    }
    // The vendor driver that brings its own device nodes rather than the kernel's.
    return !std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

RendererChoice chooseRenderer(const std::string& commandLine, const char* environment,
                              std::string& warning) {
    warning.clear();
    RendererChoice choice = RendererChoice::automatic;
    if (!commandLine.empty() && parseRendererChoice(commandLine, choice))
        return choice;
    // An unset or empty variable is skipped without a warning.
    if (environment && *environment && !parseRendererChoice(environment, choice)) {
        warning = std::string(kRendererVariable) + "='" + environment +
                  "' is not gl, cpu or auto; the renderer is chosen as usual";
        return RendererChoice::automatic;
    }
    return choice;
}

}  // namespace mk::sdl
