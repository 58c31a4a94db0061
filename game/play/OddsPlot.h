// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace mk {
class Renderer;
}

struct OddsLabReport;

// The odds laboratory's report as a picture: a list of shapes and texts in drawing order, in
// picture units with the origin at the top left and y down (as an SVG file has it). The same
// list becomes an SVG document or is drawn through the engine's renderer for a PNG, so both
// pictures show the same numbers.
struct PlotItem {
    enum class Kind { Rect, Line, Text };
    Kind kind = Kind::Rect;
    mk::Color4B color;
    // Rect: x, y, width, height. Line: the points of a polyline. Text: the anchor point.
    mk::Rect rect;
    std::vector<mk::Vec2> points;
    float lineWidth = 1;
    bool dashed = false;
    std::string text;
    float size = 14;
    int align = 0;          // 0 starts at x, 1 centred on x, 2 ends at x; texts are centred on y
    bool vertical = false;  // turned a quarter to the left, reading upwards
    bool title = false;     // the title font rather than the body font
    // Extra SVG attributes (`data-count="12"`), so that a reader of the file finds the counts.
    std::string data;
};

struct Plot {
    float width = 960, height = 720;
    mk::Color4B background{27, 20, 32, 255};
    std::vector<PlotItem> items;
};

// The fonts of the game that the picture's texts use.
inline constexpr const char* kPlotTitleFont = "Bodoni72-Book.ttf";
inline constexpr const char* kPlotBodyFont = "default.ttf";

// The picture of a report: for modes 0 to 17 the games per freeze against the geometric law,
// their cumulative share and the longest dry run against its expected range; for STEP-UP the
// share of challenges that cleared each step against the exact chance.
Plot makeOddsPlot(const OddsLabReport& report);

std::string plotToSvg(const Plot& plot);

// Draws the picture into a frame of plot.width x plot.height points that the caller began.
// Texts need the media services' text rendering and the fonts on the search paths.
void drawPlot(const Plot& plot, mk::Renderer& renderer);

// "1,234,567".
std::string groupedNumber(unsigned long long n);
