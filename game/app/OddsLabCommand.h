// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

struct Plot;
// Paints a plot as PNG bytes: the program supplies it, since it owns the renderer and fonts.
using PlotPainter = std::function<bool(const Plot& plot, std::string& png)>;

// True when the command line asks for the laboratory ("--simulate").
bool wantsOddsLab(const std::vector<std::string>& args);
// The whole "--simulate MODE --games N [--seed S] [--threads T] [--json] [--plot FILE]"
// command: `args` are the program's arguments without the program name (other runtime options
// are accepted and ignored). --plot also draws the report into FILE, an .svg or (through
// `paintPng`) a .png. Returns the exit status: 0; 1 when the plot cannot be written; 2 with a
// message on `err` for a bad command line.
int runOddsLab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const PlotPainter& paintPng = {});
