// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/io/OutputPaths.h"

struct Plot;
// Paints a plot as PNG bytes: the program supplies it, since it owns the renderer and fonts.
using PlotPainter = std::function<bool(const Plot& plot, std::string& png)>;

// True when the command line asks for the laboratory ("--simulate").
bool wantsOddsLab(const std::vector<std::string>& args);
// The whole "--simulate MODE --games N [--seed S] [--threads T] [--json] [--plot FILE]"
// command: `args` are the program's arguments without the program name (other runtime options
// are accepted and ignored). --plot also draws the report into FILE, an .svg or (through
// `paintPng`) a .png. Returns the exit status: 0; 1 when the plot cannot be written; 2 with a
// message on `err` for a bad command line (and for a plot that would write over one of `keep`);
// 1 also when the report cannot be written. When `errIsTerminal`, a run that lasts beyond a
// couple of seconds shows its progress (games played, games a second, time left) on `err`, one
// line written over in place and cleared before the report.
int runOddsLab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const PlotPainter& paintPng = {}, const mk::ProtectedFiles& keep = {},
               bool errIsTerminal = false);

// The most games one run plays: about an hour on a few cores; far more is a typo that would
// never end.
inline constexpr std::uint64_t kMaxOddsLabGames = 1000000000000ULL;
