// SPDX-License-Identifier: MIT
#include "game/play/OddsPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "game/odds/FreezeLuck.h"
#include "game/play/OddsLab.h"
#include "game/savedata/ModeCatalog.h"

using mk::Color4B;
using mk::Rect;
using mk::Vec2;

namespace {

// The game's colours: gold for what was seen, the freeze pink for what the law says.
constexpr Color4B kText{255, 255, 255, 255};
constexpr Color4B kDim{255, 255, 255, 150};
constexpr Color4B kGrid{255, 255, 255, 34};
constexpr Color4B kFrame{255, 255, 255, 110};
constexpr Color4B kPanel{255, 255, 255, 10};
constexpr Color4B kSeen{232, 184, 72, 255};
constexpr Color4B kLaw{255, 64, 112, 255};
// Same pink as kLaw but with alpha 70, so the range band reads as belonging to the law while the
// lines drawn over it stay visible.
constexpr Color4B kRange{255, 64, 112, 70};

// `f` must hold exactly one conversion, for a double. The buffer takes 63 characters and snprintf
// cuts off what is longer.
std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// "1/512" for a whole number, "1/4369.1" otherwise.
std::string odds(double chance) {
    // The reciprocal of a double can miss a whole number by a rounding error, hence the tolerance
    // instead of an equality test. A chance of 1/512 gives x = 512 and prints "1/512"; a chance
    // that sums several classes seldom lands on a whole number and keeps one decimal.
    const double x = 1 / chance;
    return "1/" + fmt(std::fabs(x - std::round(x)) < 1e-9 ? "%.0f" : "%.1f", x);
}

// Takes a fraction of one, not a percentage: 0.632 becomes "63.2%".
std::string pct(double share) {
    return fmt("%.1f", 100 * share) + "%";
}

// Maps a value of one axis onto picture units, linearly or by its logarithm.
struct Scale {
    // hi must differ from lo, and a logarithmic scale also needs lo above 0.
    double lo = 0, hi = 1;
    // `from` may be larger than `to`. The vertical axes rely on this: picture y grows downwards,
    // so they put lo at the panel's bottom edge (maxY) and hi at its top (minY).
    float from = 0, to = 1;  // picture units of lo and hi
    bool log = false;
    // Values outside lo .. hi land on the nearer end, so nothing is drawn beyond its panel. In log
    // mode max(v, lo) also keeps zero away from log10. With lo = 0.001 and hi = 1, v = 0.1 gives t
    // = (-1 + 3) / 3, two thirds of the way from `from` to `to`.
    float at(double v) const {
        double t =
            log ? (std::log10(std::max(v, lo)) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))
                : (v - lo) / (hi - lo);
        return from + static_cast<float>(std::clamp(t, 0.0, 1.0)) * (to - from);
    }
};

// A step of 1, 2 or 5 times a power of ten that gives about `wanted` ticks over `span`.
double niceStep(double span, int wanted) {
    // The logarithm below needs a positive span, and callers add the result in a loop, so it must
    // not be zero.
    if (span <= 0)
        return 1;
    // The step is the raw one rounded up, so there are about `wanted` intervals or fewer. A span
    // of 2112 with 8 wanted gives raw = 264 and mag = 100; 1 and 2 are too small, so the step is
    // 500. The factor 1.0001 keeps a raw step that rounding left just above 1, 2 or 5 from jumping
    // to the next size.
    const double raw = span / wanted;
    const double mag = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * mag * 1.0001)
            return m * mag;
    return 10 * mag;
}

// "%g" drops trailing zeros, so 20000 reads "20k" and 1500 reads "1.5k".
std::string countLabel(double v) {
    if (v >= 1e9)
        return fmt("%g", v / 1e9) + "G";
    if (v >= 1e6)
        return fmt("%g", v / 1e6) + "M";
    if (v >= 1e3)
        return fmt("%g", v / 1e3) + "k";
    return fmt("%g", v);
}

// Appends items to a Plot it refers to but does not own, so the plot must outlive it. Both
// plotToSvg and drawPlot paint the items in list order, which makes the order of calls the
// stacking order: what must stay visible is added last.
class Builder {
public:
    explicit Builder(Plot& plot) : plot_(plot) {}

    // x and y are the top left corner, with y growing downwards. `data` is ready-made SVG
    // attribute text that plotToSvg copies into the element as it is, so values in it must already
    // be quoted and valid; drawPlot ignores it.
    void rect(float x, float y, float w, float h, Color4B c, std::string data = {}) {
        PlotItem it;
        it.kind = PlotItem::Kind::Rect;
        it.rect = Rect(x, y, w, h);
        it.color = c;
        it.data = std::move(data);
        plot_.items.push_back(std::move(it));
    }
    // The points are joined in order and the shape is not closed; a closed outline has to repeat
    // its first point, as frame() does.
    void line(std::vector<Vec2> points, Color4B c, float width = 1, bool dashed = false,
              std::string data = {}) {
        PlotItem it;
        it.kind = PlotItem::Kind::Line;
        it.points = std::move(points);
        it.color = c;
        it.lineWidth = width;
        it.dashed = dashed;
        it.data = std::move(data);
        plot_.items.push_back(std::move(it));
    }
    // `x` is the left edge, middle or right edge of the text for align 0, 1 or 2, and `y` is its
    // middle height. The returned reference lets the caller set `vertical`, `title` or `data`; use
    // it before adding another item, since growth of the list may move the element.
    PlotItem& text(float x, float y, std::string s, float size, int align = 0, Color4B c = kText) {
        PlotItem it;
        it.kind = PlotItem::Kind::Text;
        it.rect = Rect(x, y, 0, 0);
        it.text = std::move(s);
        it.size = size;
        it.align = align;
        it.color = c;
        plot_.items.push_back(std::move(it));
        return plot_.items.back();
    }
    // A panel's frame with light grid lines at the given picture positions.
    void frame(const Rect& r, const std::vector<float>& gridY) {
        // Background, then grid, then border: the border covers the ends of the grid lines. Bars
        // and curves must be added after the frame or its grid would cross them.
        rect(r.minX(), r.minY(), r.size.width, r.size.height, kPanel);
        for (float y : gridY) line({{r.minX(), y}, {r.maxX(), y}}, kGrid);
        line({{r.minX(), r.minY()},
              {r.minX(), r.maxY()},
              {r.maxX(), r.maxY()},
              {r.maxX(), r.minY()},
              {r.minX(), r.minY()}},
             kFrame);
    }
    // Ticks and numbers under a horizontal axis from 0 to `scale.hi` games.
    void gamesAxis(const Scale& x, float bottom) {
        const double step = niceStep(x.hi - x.lo, 8);
        // Adding up the steps can overshoot x.hi by a rounding error; the small allowance keeps
        // the last tick when it falls on the end of the axis.
        for (double v = 0; v <= x.hi * 1.0001; v += step) {
            const float px = x.at(v);
            line({{px, bottom}, {px, bottom + 5}}, kFrame);
            text(px, bottom + 16, groupedNumber(static_cast<unsigned long long>(std::llround(v))),
                 12, 1, kDim);
        }
    }

private:
    Plot& plot_;
};

// Ticks of a vertical count axis; returns their picture positions for grid lines.
std::vector<float> countTicks(Builder& b, const Scale& y, float left) {
    // The labels are added here, while the grid lines are left to frame(), which gets these
    // positions.
    std::vector<float> at;
    auto tick = [&](double v, const std::string& label) {
        const float py = y.at(v);
        at.push_back(py);
        b.text(left - 8, py, label, 12, 2, kDim);
    };
    if (y.log) {
        // Starts at 1 and not at y.lo, which is 0.5 on the log histogram: decades 1, 10, 100 are
        // labelled and the baseline stays without a number.
        for (double v = 1; v <= y.hi * 1.0001; v *= 10) tick(v, countLabel(v));
    } else {
        const double step = niceStep(y.hi - y.lo, 5);
        for (double v = 0; v <= y.hi * 1.0001; v += step) tick(v, countLabel(v));
    }
    return at;
}

std::string title(const OddsLabReport& rep) {
    // rep.mode indexes the catalogue directly, so it must be a valid mode number before any plot
    // is made.
    const auto& info = catalog::kModes[static_cast<size_t>(rep.mode)];
    if (rep.mode == catalog::kStepUpMode)
        return "STEP-UP MODE: nine steps, each a freeze at 1/N within N games";
    if (rep.mode == catalog::kFreeMode)
        return "FREE MODE: a freeze at odds " + odds(rep.hitChance) +
               " a game (the rare classes together)";
    return std::string(info.panelTitle) + " mode: a freeze at odds " +
           std::string(info.panelTitle) + " a game";
}

// Draws three panels from top to bottom: histogram, cumulative share and longest dry run. The
// first two share the scale `x`, so a number of games sits at the same horizontal place in both.
// gapCounts must hold kGapBins + 1 entries, the last being the overflow bin.
void fixedModePlot(const OddsLabReport& rep, Plot& plot, Builder& b) {
    const double p = rep.hitChance;
    const auto w = static_cast<double>(rep.gapBinWidth);
    const std::uint64_t total = gapTotal(rep);
    const auto& counts = rep.gapCounts;
    // Expected freezes in bin i: the total times the difference of the cumulative law at the two
    // bin ends. For p = 1/512, 64 games per bin and 10000 freezes, the geometric law gives bin 0
    // about 11.8%, or some 1176 freezes.
    auto expected = [&](int i) {
        // The law's share of freezes that take 1 + i w .. (i + 1) w games.
        return static_cast<double>(total) *
               (luck::shareWithin(p, (i + 1) * w) - luck::shareWithin(p, i * w));
    };

    // Bins up to the last one with a freeze or with half a freeze expected, and always far
    // enough for both marks of the cumulative share.
    int shown = kGapMarks[1] + 1;
    // `shown` starts at 33, one bin past the second mark, and the last bin that qualifies wins, so
    // empty bins before it stay in the picture. i + 1 turns the bin's index into a count of bins.
    for (int i = 0; i < kGapBins; ++i)
        if (counts[static_cast<size_t>(i)] > 0 || expected(i) >= 0.5)
            shown = std::max(shown, i + 1);
    // With `shown` at most kGapBins, the loops below never read the overflow entry as if it were
    // an ordinary bin.
    shown = std::min(shown, kGapBins);
    const std::uint64_t beyond = counts[kGapBins];

    b.text(plot.width / 2, 62,
           groupedNumber(rep.games) + " games, " + groupedNumber(total) + " freezes, seed " +
               std::to_string(rep.seed),
           15, 1, kDim)
        .data = "data-games=\"" + std::to_string(rep.games) + "\" data-freezes=\"" +
                std::to_string(total) + "\"";

    // --- games per freeze against the geometric law -------------------------------------------
    const Rect hist(90, 100, 830, 250);
    // top = 1 gives a usable axis even when nothing was counted; 1e300 marks that no bin with a
    // freeze has been found yet.
    double top = 1, lowest = 1e300;
    for (int i = 0; i < shown; ++i) {
        const double c = static_cast<double>(counts[static_cast<size_t>(i)]);
        // The expected count takes part too, so that the law's curve fits in the panel where it
        // rises above the bars.
        top = std::max({top, c, expected(i)});
        if (c > 0)
            lowest = std::min(lowest, c);
    }
    if (beyond > 0)
        top = std::max(top, static_cast<double>(beyond));
    // Counts that span two decades or more are shown on a log scale, where the law is a line.
    Scale y;
    // With no filled bin the axis stays linear. Otherwise a tallest value of 900 over a smallest
    // count of 3 is a ratio of 300 and switches to the log scale.
    y.log = lowest < 1e300 && top / lowest >= 100;
    // On the log scale a count of 1 must stand clear of the baseline; with lo = 1 its bar would
    // have no height.
    y.lo = y.log ? 0.5 : 0;
    // Log axes end on a full decade: 900 * 1.5 = 1350 rounds up to 10000. Linear ones leave 15% of
    // headroom, so 900 gives 1035.
    y.hi = y.log ? std::pow(10, std::ceil(std::log10(top * 1.5))) : top * 1.15;
    y.from = hist.maxY();
    y.to = hist.minY();
    Scale x;
    x.lo = 0;
    x.hi = shown * w;
    x.from = hist.minX();
    // Leaves 40 units at the right for the overflow bar, which is 20 wide with 10 free on either
    // side. The cumulative panel inherits this shorter axis.
    x.to = hist.maxX() - (beyond > 0 ? 40 : 0);

    b.frame(hist, countTicks(b, y, hist.minX()));
    for (int i = 0; i < shown; ++i) {
        const std::uint64_t c = counts[static_cast<size_t>(i)];
        const float x0 = x.at(i * w), x1 = x.at((i + 1) * w);
        // One unit is taken from each side so that neighbouring bars stay apart: 33 bins over 830
        // units are about 25 wide and give bars of about 23.
        const float gap = x1 - x0 > 4 ? 1 : 0;
        const float yt = c > 0 ? y.at(static_cast<double>(c)) : hist.maxY();
        // Empty bins get a bar of zero height as well, so the SVG carries the count of each shown
        // bin. The range is 1-based and inclusive: with 64 games per bin, bin 2 runs from 129 to
        // 192.
        b.rect(x0 + gap, yt, x1 - x0 - 2 * gap, hist.maxY() - yt, kSeen,
               "data-from=\"" + std::to_string(static_cast<std::uint64_t>(i * w + 1)) +
                   "\" data-to=\"" + std::to_string(static_cast<std::uint64_t>((i + 1) * w)) +
                   "\" data-count=\"" + std::to_string(c) + "\"");
    }
    if (beyond > 0) {
        const float yt = y.at(static_cast<double>(beyond));
        // Overflow starts after bin kGapBins, but bins between `shown` and there hold no freeze,
        // so shown * w + 1 is still a true lower bound.
        b.rect(hist.maxX() - 30, yt, 20, hist.maxY() - yt, kSeen,
               "data-from=\"" + std::to_string(static_cast<std::uint64_t>(shown * w + 1)) +
                   "\" data-count=\"" + std::to_string(beyond) + "\"");
        b.text(hist.maxX() - 20, hist.maxY() + 16, "more", 12, 1, kDim);
    }
    std::vector<Vec2> law;
    for (int i = 0; i < shown; ++i) {
        const double e = expected(i);
        // Expected counts fall from bin to bin, so the rest of the tail is below the axis too.
        // Going on would clamp it to the baseline and draw a flat line the law does not have.
        if (y.log && e < y.lo)
            break;
        // Each point sits in the middle of its bin, above the bar it is to be compared with.
        law.emplace_back((x.at(i * w) + x.at((i + 1) * w)) / 2, y.at(e));
    }
    b.line(law, kLaw, 2, false, "data-law=\"geometric\"");
    for (const Vec2& v : law) b.rect(v.x - 2, v.y - 2, 4, 4, kLaw);
    b.gamesAxis(x, hist.maxY());
    b.text(hist.midX(), hist.maxY() + 36,
           rep.gapBinWidth == 1
               ? std::string("games per freeze")
               : "games per freeze (bins of " + groupedNumber(rep.gapBinWidth) + " games)",
           14, 1);
    b.text(hist.minX() - 62, hist.midY(), y.log ? "freezes (log scale)" : "freezes", 14, 1)
        .vertical = true;
    // Legend.
    b.rect(hist.maxX() - 250, hist.minY() + 14, 14, 10, kSeen);
    b.text(hist.maxX() - 230, hist.minY() + 19, "freezes seen", 13);
    b.line({{hist.maxX() - 250, hist.minY() + 37}, {hist.maxX() - 236, hist.minY() + 37}}, kLaw, 2);
    b.text(hist.maxX() - 230, hist.minY() + 37, "geometric law, " + odds(p) + " a game", 13);

    // --- cumulative share -----------------------------------------------------------------------
    const Rect cum(90, 420, 830, 150);
    Scale share;
    share.lo = 0;
    share.hi = 1;
    share.from = cum.maxY();
    share.to = cum.minY();
    std::vector<float> grid;
    for (int k = 0; k <= 4; ++k) {
        const float py = share.at(k / 4.0);
        grid.push_back(py);
        b.text(cum.minX() - 8, py, std::to_string(k * 25) + "%", 12, 2, kDim);
    }
    b.frame(cum, grid);
    // The seen curve gets its origin by hand, because the loop that fills it starts with the end
    // of the first bin.
    std::vector<Vec2> lawShare, seenShare{{x.at(0), share.at(0)}};
    for (int k = 0; k <= 240; ++k) {
        // The law is sampled at 241 evenly spaced places, independent of the bins, so it looks
        // smooth even with few bins.
        const double g = x.hi * k / 240;
        lawShare.emplace_back(x.at(g), share.at(luck::shareWithin(p, g)));
    }
    for (int i = 1; i <= shown; ++i)
        seenShare.emplace_back(x.at(i * w), share.at(gapShareWithin(rep, i)));
    // The law on top, thinner, so that it still shows where the two agree.
    b.line(seenShare, kSeen, 3);
    b.line(lawShare, kLaw, 1.5f);
    // The bound 2 is the number of entries in kGapMarks. A further mark needs a change here and in
    // the starting value of `shown`, which reads the second entry.
    for (int m = 0; m < 2; ++m) {
        const int bins = kGapMarks[m];
        // A mark is given in bins: at 64 games per bin, 8 and 32 bins stand for 512 and 2048
        // games.
        const double games = bins * w;
        const float px = x.at(games);
        b.line({{px, cum.minY()}, {px, cum.maxY()}}, kDim, 1, true);
        // Past 60% of the panel's width the label goes to the left of its line, so that it does
        // not run out of the picture. With 33 bins, mark 32 is at 97% and flips, while mark 8 at
        // 24% does not.
        const bool right = px > cum.minX() + cum.size.width * 0.6f;
        // The second label sits 18 units higher, so the two cannot overlap even when their lines
        // are close.
        b.text(right ? px - 6 : px + 6, cum.maxY() - 14 - 18 * m,
               "within " + groupedNumber(static_cast<std::uint64_t>(games)) +
                   " games: " + pct(gapShareWithin(rep, bins)) + " (law " +
                   pct(luck::shareWithin(p, games)) + ")",
               13, right ? 2 : 0)
            .data = "data-within=\"" + std::to_string(static_cast<std::uint64_t>(games)) + "\"";
    }
    b.gamesAxis(x, cum.maxY());
    b.text(cum.minX(), cum.minY() - 14, "how many players reach a freeze within N games", 14);
    b.text(cum.midX(), cum.maxY() + 36, "N, games", 14, 1);
    b.text(cum.minX() - 62, cum.midY(), "share of freezes", 14, 1).vertical = true;

    // --- longest dry run ------------------------------------------------------------------------
    const float lineY = 672;
    Scale run;
    run.lo = 0;
    // The axis must reach the band, the expectation and the run seen, whichever is largest, plus
    // 12%. The 1.0 keeps its length positive when all of them are zero.
    run.hi = std::max({rep.longestRunHigh, static_cast<double>(rep.longestRun),
                       rep.expectedLongestRun, 1.0}) *
             1.12;
    run.from = 90;
    run.to = 920;
    b.line({{run.from, lineY}, {run.to, lineY}}, kFrame);
    const float r0 = run.at(rep.longestRunLow), r1 = run.at(rep.longestRunHigh);
    // A very narrow range still gets one unit of width so that it can be seen. The expected line
    // and then the seen marker go on top of the band.
    b.rect(r0, lineY - 9, std::max(1.0f, r1 - r0), 18, kRange);
    const float ex = run.at(rep.expectedLongestRun);
    b.line({{ex, lineY - 12}, {ex, lineY + 12}}, kLaw, 2);
    const float ox = run.at(static_cast<double>(rep.longestRun));
    b.rect(ox - 3, lineY - 14, 6, 28, kSeen);
    b.gamesAxis(run, lineY + 16);
    // Legend, on the caption's line at the right.
    const float ly = lineY - 30;
    b.rect(700, ly - 7, 5, 14, kSeen);
    b.text(710, ly, "seen", 13);
    b.line({{760, ly - 7}, {760, ly + 7}}, kLaw, 2);
    b.text(767, ly, "expected", 13);
    b.rect(840, ly - 6, 16, 12, kRange);
    b.text(862, ly, fmt("%g", rep.level * 100) + "% range", 13);
    const std::string pctLevel = fmt("%g", rep.level * 100) + "%";
    b.text(
         90, lineY - 30,
         "longest dry run: " + groupedNumber(rep.longestRun) + " games (expected " +
             groupedNumber(static_cast<unsigned long long>(std::llround(rep.expectedLongestRun))) +
             ", " + pctLevel + " range " +
             groupedNumber(static_cast<unsigned long long>(std::llround(rep.longestRunLow))) +
             " .. " +
             groupedNumber(static_cast<unsigned long long>(std::llround(rep.longestRunHigh))) + ")",
         14)
        .data = "data-longest=\"" + std::to_string(rep.longestRun) + "\"";
}

// One panel on a log scale: a bar for the share of challenges that cleared each step, with the
// exact chance and its interval over it. The chances multiply along the ladder and fall by
// decades, which a linear axis would flatten to nothing.
void stepUpPlot(const OddsLabReport& rep, Plot& plot, Builder& b) {
    // Replaces the taller height from makeOddsPlot. This is safe at any point before output, as
    // the items use distances from the top and drawPlot flips them with the final height.
    plot.height = 560;
    b.text(plot.width / 2, 62,
           groupedNumber(rep.games) + " games, " + groupedNumber(rep.challengesFinished) +
               " challenges finished, " + groupedNumber(rep.challengesCompleted) +
               " completed, seed " + std::to_string(rep.seed),
           15, 1, kDim)
        .data = "data-games=\"" + std::to_string(rep.games) + "\"";
    const Rect area(90, 100, 830, 360);
    double lowest = 1;
    for (const StepRow& s : rep.steps) {
        lowest = std::min(lowest, s.expected);
        // A step that no challenge reached has no logarithm and must not pull the axis down; the
        // expected value still counts.
        if (s.share > 0)
            lowest = std::min(lowest, s.share);
    }
    Scale y;
    y.log = true;
    // Rounds down to a full decade: a lowest value of 0.00037 gives 0.0001. The floor of 1e-12
    // keeps log10 away from zero and limits the axis to twelve decades.
    y.lo = std::pow(10, std::floor(std::log10(std::max(lowest, 1e-12))));
    y.hi = 1;
    y.from = area.maxY();
    y.to = area.minY();
    std::vector<float> grid;
    // Multiplying by ten again and again can end slightly above 1, so the limit has some slack to
    // keep the 100% line.
    for (double v = y.lo; v <= 1.0001; v *= 10) {
        grid.push_back(y.at(v));
        b.text(area.minX() - 8, y.at(v), fmt("%g", v * 100) + "%", 12, 2, kDim);
    }
    b.frame(area, grid);
    const float slot = area.size.width / catalog::kStepCount;
    std::vector<Vec2> law;
    for (const StepRow& s : rep.steps) {
        const float cx = area.minX() + slot * (static_cast<float>(s.step) + 0.5f);
        const float yt = s.share > 0 ? y.at(s.share) : area.maxY();
        // Seventeen significant digits let a reader of the SVG recover the exact double, while the
        // visible label has one decimal.
        b.rect(cx - slot * 0.3f, yt, slot * 0.6f, area.maxY() - yt, kSeen,
               "data-step=\"" + std::to_string(s.step) + "\" data-share=\"" +
                   fmt("%.17g", s.share) + "\"");
        // The bar starts at the high end because y grows downwards, which makes the height
        // positive. A low end below the axis, zero included, is clamped to the bottom.
        b.rect(cx - 1, y.at(s.high), 2, y.at(s.low) - y.at(s.high), kLaw);
        law.emplace_back(cx, y.at(s.expected));
        b.text(cx, area.maxY() + 16, "1/" + std::to_string(catalog::kSteps[s.step].odds), 12, 1,
               kDim);
        // Written just below the top of the bar in the picture's background colour, so it stands
        // out against the gold.
        b.text(cx, yt + 12, pct(s.share), 12, 1, plot.background);
    }
    b.line(law, kLaw, 2, false, "data-law=\"exact\"");
    for (const Vec2& v : law) b.rect(v.x - 3, v.y - 3, 6, 6, kLaw);
    b.text(area.midX(), area.maxY() + 36, "steps cleared, first to last", 14, 1);
    b.text(area.minX() - 62, area.midY(), "challenges (log scale)", 14, 1).vertical = true;
    b.rect(area.maxX() - 300, area.minY() + 14, 14, 10, kSeen);
    b.text(area.maxX() - 280, area.minY() + 19, "challenges that got this far", 13);
    b.line({{area.maxX() - 300, area.minY() + 37}, {area.maxX() - 286, area.minY() + 37}}, kLaw, 2);
    b.text(area.maxX() - 280, area.minY() + 37,
           "exact chance, " + fmt("%g", rep.level * 100) + "% interval", 13);
}

// `what` is the attribute's name, "fill" or "stroke", and also forms the name of the opacity
// attribute. kLaw as a fill gives fill="#ff4070"; kRange adds fill-opacity="0.275" for its alpha
// of 70. The eight characters of `hex` are just enough for '#', six digits and the terminator.
std::string svgColor(const char* what, Color4B c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
    std::string s = std::string(what) + "=\"" + hex + "\"";
    if (c.a != 255)
        s += std::string(" ") + what + "-opacity=\"" + fmt("%.3g", c.a / 255.0) + "\"";
    return s;
}

// Two decimals without trailing zeros. The point in "%.2f" stops the trimming, so 100 goes through
// "100.00" and "100." to "100" and keeps its own zeros. A tiny negative value ends as "-0" and is
// written as "0".
std::string num(float v) {
    std::string s = fmt("%.2f", v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

}  // namespace

// A comma goes before a digit when the digits left, this one included, are a multiple of three:
// 1234567 gets them with 6 and 3 left. The test i > 0 prevents a leading comma in 123456.
std::string groupedNumber(unsigned long long n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

Plot makeOddsPlot(const OddsLabReport& rep) {
    Plot plot;
    plot.height = 740;
    Builder b(plot);
    // `head` must be finished before the panels are added, because they append to the same list
    // and may move this element.
    PlotItem& head = b.text(plot.width / 2, 34, title(rep), 24, 1);
    head.title = true;
    head.data = "data-mode=\"" + std::to_string(rep.mode) + "\"";
    if (rep.mode == catalog::kStepUpMode)
        stepUpPlot(rep, plot, b);
    else
        fixedModePlot(rep, plot, b);
    return plot;
}

std::string plotToSvg(const Plot& plot) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(plot.width) +
                    "\" height=\"" + num(plot.height) + "\" viewBox=\"0 0 " + num(plot.width) +
                    " " + num(plot.height) + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" " + svgColor("fill", plot.background) + "/>\n";
    for (const PlotItem& it : plot.items) {
        // Attribute text goes in unescaped, with a space in front to part it from the attribute
        // before. The visible text goes through mk::xmlText instead.
        const std::string data = it.data.empty() ? "" : " " + it.data;
        switch (it.kind) {
            case PlotItem::Kind::Rect:
                s += "<rect x=\"" + num(it.rect.minX()) + "\" y=\"" + num(it.rect.minY()) +
                     "\" width=\"" + num(it.rect.size.width) + "\" height=\"" +
                     num(it.rect.size.height) + "\" " + svgColor("fill", it.color) + data + "/>\n";
                break;
            case PlotItem::Kind::Line: {
                s += "<polyline points=\"";
                for (size_t i = 0; i < it.points.size(); ++i)
                    s += (i ? " " : "") + num(it.points[i].x) + "," + num(it.points[i].y);
                s += "\" fill=\"none\" " + svgColor("stroke", it.color) + " stroke-width=\"" +
                     num(it.lineWidth) + "\" stroke-linejoin=\"round\"" +
                     (it.dashed ? " stroke-dasharray=\"6 4\"" : "") + data + "/>\n";
                break;
            }
            case PlotItem::Kind::Text: {
                // Indexed by `align`; the clamp keeps a value outside 0 .. 2 inside the array.
                static const char* anchors[] = {"start", "middle", "end"};
                const std::string x = num(it.rect.minX()), y = num(it.rect.minY());
                s += "<text x=\"" + x + "\" y=\"" + y + "\" font-size=\"" + num(it.size) +
                     "\" font-family=\"" +
                     (it.title ? "'Bodoni72', 'GFS Didot', serif" : "'IPAPGothic', sans-serif") +
                     "\" text-anchor=\"" + anchors[std::clamp(it.align, 0, 2)] +
                     "\" dominant-baseline=\"central\" " + svgColor("fill", it.color) +
                     (it.vertical ? " transform=\"rotate(-90 " + x + " " + y + ")\"" : "") + data +
                     ">" + mk::xmlText(it.text) + "</text>\n";
                break;
            }
        }
    }
    s += "</svg>\n";
    return s;
}

namespace {

// A straight stroke from a to b in a y-up frame, as a thin quad along it.
void stroke(mk::Renderer& r, Vec2 a, Vec2 b, float width, Color4B c) {
    // Puts the quad in a frame whose x axis is the unit vector from a to b and whose y axis is its
    // perpendicular, with the origin at a. The quad itself can then be a plain upright rectangle.
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Points that coincide have no direction, and the division below would be by zero, so such a
    // segment draws nothing.
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0)
        return;
    const float ux = dx / len, uy = dy / len;
    mk::AffineTransform t{ux, uy, -uy, ux, a.x, a.y};
    // Half a width past each end, so that the segments of a polyline meet without a notch.
    r.drawQuad(nullptr, {}, Rect(-width / 2, -width / 2, len + width, width), t, c);
}

}  // namespace

void drawPlot(const Plot& plot, mk::Renderer& renderer) {
    const float h = plot.height;
    // The plot measures y from the top and the renderer from the bottom, so each position is
    // mirrored in the picture's height.
    auto up = [h](Vec2 p) { return Vec2(p.x, h - p.y); };
    renderer.drawQuad(nullptr, {}, Rect(0, 0, plot.width, plot.height),
                      mk::AffineTransform::identity(), plot.background);
    auto& media = mk::mediaServices();
    const std::string titleFont = mk::FileUtils::getInstance().fullPathForFilename(kPlotTitleFont);
    const std::string bodyFont = mk::FileUtils::getInstance().fullPathForFilename(kPlotBodyFont);
    for (const PlotItem& it : plot.items) {
        switch (it.kind) {
            case PlotItem::Kind::Rect:
                // After the flip the rectangle's lower edge is its origin, hence maxY: y = 100 and
                // height 250 in a picture 740 high start at 390.
                renderer.drawQuad(nullptr, {},
                                  Rect(it.rect.minX(), h - it.rect.maxY(), it.rect.size.width,
                                       it.rect.size.height),
                                  mk::AffineTransform::identity(), it.color);
                break;
            case PlotItem::Kind::Line:
                for (size_t i = 1; i < it.points.size(); ++i) {
                    const Vec2 a = up(it.points[i - 1]), b = up(it.points[i]);
                    if (!it.dashed) {
                        stroke(renderer, a, b, it.lineWidth, it.color);
                        continue;
                    }
                    // Dashes of 6 with gaps of 4, the same pattern as the SVG's, but begun anew in
                    // each segment. A segment of 25 gives 0-6, 10-16 and 20-25. With a length of
                    // zero the loop does not run, so d / len never divides by zero.
                    const float len = std::hypot(b.x - a.x, b.y - a.y);
                    for (float d = 0; d < len; d += 10) {
                        const float e = std::min(len, d + 6);
                        stroke(renderer, a + (b - a) * (d / len), a + (b - a) * (e / len),
                               it.lineWidth, it.color);
                    }
                }
                break;
            case PlotItem::Kind::Text: {
                // Without a text service, or when it returns no texture, this label is skipped and
                // the loop goes on with the next item.
                if (!media.renderText)
                    break;
                mk::TexturePtr tex =
                    media.renderText(it.text, it.title ? titleFont : bodyFont, it.size, 0);
                if (!tex)
                    break;
                const mk::Size sz = tex->contentSize();
                const float ax = it.align == 0 ? 0 : it.align == 1 ? sz.width / 2 : sz.width;
                const Vec2 at = up(it.rect.origin);
                // Anchor the text's box at its left, middle or right edge and its middle height,
                // then turn it about that point.
                mk::AffineTransform t = mk::AffineTransform::translation(at.x, at.y);
                // A quarter turn counter-clockwise in the y-up frame, which matches rotate(-90) in
                // the SVG, where y points down.
                if (it.vertical)
                    t = t * mk::AffineTransform{0, 1, -1, 0, 0, 0};
                // The factors apply from right to left: the box is first shifted so that its
                // anchor is at the origin, then turned, then moved to `at`. In another order the
                // text would swing away from its place.
                t = t * mk::AffineTransform::translation(-ax, -sz.height / 2);
                // The source rectangle is in texture pixels and the target in content size; the
                // two may differ, so they must not be swapped.
                renderer.drawQuad(tex.get(),
                                  Rect(0, 0, static_cast<float>(tex->pixelWidth()),
                                       static_cast<float>(tex->pixelHeight())),
                                  Rect(0, 0, sz.width, sz.height), t, it.color);
                break;
            }
        }
    }
}
