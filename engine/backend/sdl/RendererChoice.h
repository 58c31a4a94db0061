// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mk::sdl {

// How a window draws: through the system's GL, or with our own CPU renderer. Left to itself
// the runtime takes GL unless the GL driver turns out to draw in software, which costs several
// times the CPU of our renderer for the same frames.
enum class RendererChoice { automatic, gl, cpu };

// "gl", "cpu" or "auto"; false for anything else.
bool parseRendererChoice(const std::string& text, RendererChoice& out);

// True for the GL_RENDERER strings of drivers that rasterise on the CPU.
bool glDrawsInSoftware(const std::string& glRenderer);

// True where GL can only draw in software: a Linux system without any GPU device node. It spares
// loading a GL driver (tens of megabytes and most of a window's start) only to find that out.
bool noGpuDevice();

// The choice for a window: the command line's when given, else the environment's (the
// variable named below), else automatic. A variable that says nothing we know is reported in
// `warning` and ignored.
inline constexpr const char* kRendererVariable = "MK_RENDERER";
RendererChoice chooseRenderer(const std::string& commandLine, const char* environment,
                              std::string& warning);

}  // namespace mk::sdl
