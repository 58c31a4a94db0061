// SPDX-License-Identifier: MIT
#include "game/play/OddsReport.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "game/odds/FreezeLuck.h"
#include "game/play/OddsLab.h"
#include "game/savedata/ModeCatalog.h"

namespace {

// The format must consume exactly one double; snprintf cuts the result to 63 characters plus the
// terminator. A doubled percent sign prints one, so "%g%%" with 95 gives "95%".
std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// The value is the N of a 1/N chance: 512 becomes "1/512.0". Zero, a negative number or NaN fails
// the comparison and shows as "-".
std::string oddsText(double x) {
    return x > 0 ? "1/" + fmt("%.1f", x) : "-";
}

}  // namespace

void printOddsReport(const OddsLabReport& rep, std::ostream& out) {
    // The level is stored as a fraction, so 0.95 reads "95%" here.
    const std::string pct = fmt("%g%%", rep.level * 100);
    const auto& info = catalog::mode(rep.mode);
    out << "Odds laboratory: mode " << rep.mode << " (" << info.panelTitle << "), " << rep.games
        << " games, seed " << rep.seed << ", " << rep.threads
        << (rep.threads == 1 ? " thread, " : " threads, ") << pct << " intervals\n";
    // One buffer serves the heading, the odds rows and the step rows. A longer line would be cut
    // at 255 characters and lose its newline.
    char line[256];
    // The column widths repeat those of the row format below, so change both together. The
    // percentage goes in as an argument, which keeps its percent sign from being read as a format.
    std::snprintf(line, sizeof line, "%-8s %12s %10s %12s %12s   %-26s %s\n", "odds id", "games",
                  "hits", "observed", "expected", ("interval (" + pct + ")").c_str(), "inside");
    out << line;
    for (const OddsRow& r : rep.rows) {
        // Odds id 0 marks the row that takes all the odds together.
        std::string id = r.oddsId ? std::to_string(r.oddsId) : "all";
        std::string range = oddsText(r.oddsLow) + " .. " + oddsText(r.oddsHigh);
        // The casts match %llu whichever integer type the counts have on the platform. The
        // temporary strings live until the call ends, so their c_str pointers stay valid.
        std::snprintf(line, sizeof line, "%-8s %12llu %10llu %12s %12s   %-26s %s\n", id.c_str(),
                      static_cast<unsigned long long>(r.games),
                      static_cast<unsigned long long>(r.hits), oddsText(r.observedOdds).c_str(),
                      oddsText(r.expectedOdds).c_str(), range.c_str(), r.inside ? "yes" : "NO");
        out << line;
    }
    // A run without a hit and the games per freeze are compared with one fixed hit chance; in
    // STEP-UP the odds change with the step, so its challenges are reported instead.
    if (rep.mode != catalog::kStepUpMode) {
        out << "longest run without a hit: " << rep.longestRun << " games (expected "
            << fmt("%.0f", rep.expectedLongestRun) << ", " << pct << " range "
            << fmt("%.0f", rep.longestRunLow) << " .. " << fmt("%.0f", rep.longestRunHigh) << ") "
            << (rep.longestRunInside ? "yes" : "NO") << "\n";
        const std::uint64_t freezes = gapTotal(rep);
        out << "games per freeze: " << freezes << " freezes";
        for (const int bins : kGapMarks) {
            // A mark counts bins, so the width turns it into games: 4 bins of 64 games reach 256.
            // The measured share and the law's share then cover the same stretch.
            const std::uint64_t within = rep.gapBinWidth * static_cast<std::uint64_t>(bins);
            out << "; within " << within << " games "
                << fmt("%.1f", 100 * gapShareWithin(rep, bins)) << "% (law "
                << fmt("%.1f", 100 * luck::shareWithin(rep.hitChance, static_cast<double>(within)))
                << "%)";
        }
        out << "\n";
    } else {
        out << "challenges finished: " << rep.challengesFinished
            << ", ladder completed: " << rep.challengesCompleted << "\n";
        for (const StepRow& s : rep.steps) {
            // Shares are fractions and are printed as percentages. Step 0 shows 1/512 and step 8
            // shows 1/2; clearing step 8 means that the whole ladder was cleared, hence its extra
            // label.
            std::snprintf(line, sizeof line,
                          "  cleared step %d (1/%d)%s: %8.4f%%  expected %8.4f%%  "
                          "interval %8.4f%% .. %8.4f%%  %s\n",
                          s.step, catalog::stepOdds(s.step),
                          s.step == catalog::kStepCount - 1 ? ", whole ladder" : "", s.share * 100,
                          s.expected * 100, s.low * 100, s.high * 100, s.inside ? "yes" : "NO");
            out << line;
        }
    }
    // The 25% is fixed text, not a value taken from the report.
    out << "freeze delay drawn on " << fmt("%.3f", rep.delayShare * 100)
        << "% of games (expected 25%)\n";
    // A run timed at zero seconds prints a speed of 0 instead of dividing by zero; 500,000,000
    // games in 2 s print 250.0.
    out << fmt("%.3f", rep.seconds) << " s, "
        << fmt("%.1f", rep.seconds > 0 ? static_cast<double>(rep.games) / rep.seconds / 1e6 : 0)
        << " million games per second\n";
}

void printOddsReportJson(const OddsLabReport& rep, std::ostream& out) {
    // Seventeen significant digits let a reader recover the exact double. JSON has no infinity or
    // NaN, so those become null.
    auto num = [](double v) { return std::isfinite(v) ? fmt("%.17g", v) : std::string("null"); };
    // A stream would print a bool as 1 or 0 by default, so the JSON words are spelled out.
    auto b = [](bool v) { return v ? "true" : "false"; };
    out << "{\"mode\":" << rep.mode << ",\"games\":" << rep.games << ",\"seed\":" << rep.seed
        << ",\"threads\":" << rep.threads << ",\"level\":" << num(rep.level) << ",\"odds\":[";
    // The comma goes before each element but the first, so an empty list still gives a valid "[]".
    for (size_t i = 0; i < rep.rows.size(); ++i) {
        const OddsRow& r = rep.rows[i];
        out << (i ? "," : "") << "{\"oddsId\":" << r.oddsId << ",\"games\":" << r.games
            << ",\"hits\":" << r.hits << ",\"observedOdds\":" << num(r.observedOdds)
            << ",\"expectedOdds\":" << num(r.expectedOdds) << ",\"hitsLow\":" << r.hitsLow
            << ",\"hitsHigh\":" << r.hitsHigh << ",\"oddsLow\":" << num(r.oddsLow)
            << ",\"oddsHigh\":" << num(r.oddsHigh) << ",\"inside\":" << b(r.inside) << "}";
    }
    out << "]";
    // The keys that follow depend on the mode, so a program must look at "mode" before it expects
    // "longestRun" or "steps".
    if (rep.mode != catalog::kStepUpMode) {
        out << ",\"longestRun\":{\"games\":" << rep.longestRun
            << ",\"expected\":" << num(rep.expectedLongestRun)
            << ",\"low\":" << num(rep.longestRunLow) << ",\"high\":" << num(rep.longestRunHigh)
            << ",\"inside\":" << b(rep.longestRunInside) << "}";
        out << ",\"gamesPerFreeze\":{\"chance\":" << num(rep.hitChance)
            << ",\"binWidth\":" << rep.gapBinWidth << ",\"counts\":[";
        for (size_t i = 0; i < rep.gapCounts.size(); ++i) out << (i ? "," : "") << rep.gapCounts[i];
        out << "]}";
    } else {
        out << ",\"challengesFinished\":" << rep.challengesFinished
            << ",\"challengesCompleted\":" << rep.challengesCompleted << ",\"steps\":[";
        for (size_t i = 0; i < rep.steps.size(); ++i) {
            const StepRow& s = rep.steps[i];
            out << (i ? "," : "") << "{\"step\":" << s.step << ",\"share\":" << num(s.share)
                << ",\"expected\":" << num(s.expected) << ",\"low\":" << num(s.low)
                << ",\"high\":" << num(s.high) << ",\"inside\":" << b(s.inside) << "}";
        }
        out << "]";
    }
    // Unlike the text report, the share stays a fraction: 0.25, not 25.
    out << ",\"delayShare\":" << num(rep.delayShare) << ",\"seconds\":" << num(rep.seconds)
        << "}\n";
}
