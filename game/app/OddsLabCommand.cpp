// SPDX-License-Identifier: MIT
#include "game/app/OddsLabCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#if MK_HAVE_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "engine/io/FileUtils.h"
#include "engine/io/OutputPaths.h"
#include "game/play/OddsLab.h"
#include "game/play/OddsPlot.h"
#include "game/play/OddsReport.h"
#include "game/savedata/ModeCatalog.h"

// Runs the odds simulation from a command line. Once the arguments are found to hold --simulate,
// runOddsLab checks them all before a game is played, simulates while an optional extra thread
// shows progress, prints the report and writes the plot last. It returns 2 for a refused command
// line, 1 when the report or plot could not be written and 0 otherwise. Reports go to one stream,
// messages and progress to the other, so the report can be piped.
bool wantsOddsLab(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--simulate") != args.end();
}

namespace {

// The length test is strict, so a bare ".svg" with no name before it does not match. Case counts
// as well: "a.SVG" is refused.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

#if MK_HAVE_THREADS
// Rounds up first, so 59.2 seconds becomes 60 and reads "1 min 0 s". From an hour on the seconds
// are dropped: 3700 gives "1 h 1 min".
std::string duration(double seconds) {
    const auto s = static_cast<std::uint64_t>(std::max(0.0, std::ceil(seconds)));
    if (s < 60)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

// The line that a long run keeps up to date on the terminal, from the games that the
// laboratory's threads have counted. It starts once the run has lasted kAfter, so a short run
// shows nothing, and is cleared when the run ends.
class ProgressLine {
public:
    static constexpr auto kAfter = std::chrono::seconds(2);
    static constexpr auto kEvery = std::chrono::milliseconds(250);

    // The thread starts in the body, not in the initialiser list: thread_ is declared before the
    // mutex and flags that run() uses, and these exist only once the body is reached.
    ProgressLine(std::ostream& err, std::uint64_t games, bool shown) : err_(err), games_(games) {
        if (shown)
            thread_ = std::thread([this] { run(); });
    }
    ~ProgressLine() { finish(); }

    // The simulation gets this counter's address, so the object must outlive the run.
    std::atomic<std::uint64_t> played{0};

    // May run twice, as the destructor calls it too: after the join the thread is no longer
    // joinable and the second call returns at once.
    void finish() {
        if (!thread_.joinable())
            return;
        {
            // The lock is released before the join, since run() needs the mutex to come out of its
            // wait. Setting the flag under it keeps the wake-up from falling between the check of
            // done_ and the wait.
            std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
        if (written_)
            err_ << "\r\033[K" << std::flush;
    }

private:
    void run() {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> hold(mutex_);
        // The wait yields done_, so finish() cuts it short instead of sitting out the two seconds.
        if (wake_.wait_until(hold, start + kAfter, [this] { return done_; }))
            return;
        do {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Capped so that the unsigned subtraction below cannot wrap.
            const std::uint64_t n = std::min(played.load(std::memory_order_relaxed), games_);
            // With 400 million of 1000 million games played after 20 seconds, the rate is 20 M
            // games/s and the remaining 600 million give "30 s left".
            const double rate = seconds > 0 ? static_cast<double>(n) / seconds : 0;
            std::string line =
                "movrik-kota: " + groupedNumber(n) + " of " + groupedNumber(games_) + " games";
            if (rate > 0) {
                char r[32];
                std::snprintf(r, sizeof r, rate < 1e7 ? ", %.1f M games/s" : ", %.0f M games/s",
                              rate / 1e6);
                line += r;
                line += ", " + duration(static_cast<double>(games_ - n) / rate) + " left";
            }
            // Back to the line's start, and what the last line had beyond this one cleared.
            err_ << "\r" << line << "\033[K" << std::flush;
            written_ = true;
        } while (!wake_.wait_for(hold, kEvery, [this] { return done_; }));
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool written_ = false;
    std::ostream& err_;
    std::uint64_t games_;
};
#else
// Without threads nothing watches the run while it plays: no progress line.
class ProgressLine {
public:
    // Keeps the constructor and counter of the threaded class, so runOddsLab uses either one
    // unchanged.
    ProgressLine(std::ostream&, std::uint64_t, bool) {}
    std::atomic<std::uint64_t> played{0};
};
#endif

// Takes decimal digits alone, without sign or spaces, and leaves `out` untouched on failure. The
// largest 64-bit value has 20 digits, hence the length limit.
bool parseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s.size() > 20)
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, as the product could already wrap. After 1844674407370955161
        // a last digit of 5 still fits and 6 is refused.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

const char* const kUsage =
    "usage: movrik-kota --simulate MODE --games N [--seed S] [--threads T] [--json]\n"
    "                   [--plot FILE.svg|FILE.png]\n";

// A command line the laboratory can run.
struct LabRun {
    std::uint64_t mode = 0, games = 0, seed = 0;
    std::uint64_t threads = static_cast<std::uint64_t>(defaultOddsLabThreads());
    bool json = false;
    std::string plotFile;
};

// The run the command line asks for, or nothing once it has said on `err` what is wrong.
std::optional<LabRun> readCommandLine(const std::vector<std::string>& args, std::ostream& err,
                                      const PlotPainter& paintPng, const mk::ProtectedFiles& keep) {
    LabRun run;
    // Mode 0 and seed 0 are valid, so a zero cannot mean "not given" and flags record it.
    bool haveMode = false, haveGames = false, haveSeed = false;
    // An unknown argument is refused, so the list must come without the program's name. A repeated
    // option overwrites the earlier value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps past the value only when it parsed; the caller must return on false, the message
        // being already written.
        auto value = [&](std::uint64_t& into, const char* what) {
            if (i + 1 >= args.size() || !parseUnsigned(args[i + 1], into)) {
                err << "movrik-kota: " << a << " needs " << what << "\n" << kUsage;
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--simulate") {
            if (!value(run.mode, "a mode id 0 to 18"))
                return std::nullopt;
            haveMode = true;
        } else if (a == "--games") {
            if (!value(run.games, "a number of games"))
                return std::nullopt;
            haveGames = true;
        } else if (a == "--seed") {
            if (!value(run.seed, "an unsigned number"))
                return std::nullopt;
            haveSeed = true;
        } else if (a == "--threads") {
            if (!value(run.threads, "a number of threads of at least 1"))
                return std::nullopt;
            if (run.threads == 0) {
                err << "movrik-kota: --threads needs a number of threads of at least 1\n" << kUsage;
                return std::nullopt;
            }
            // A larger request is lowered without a message, which also keeps the later cast to
            // int in range.
            run.threads = std::min<std::uint64_t>(run.threads, 1024);
        } else if (a == "--json") {
            run.json = true;
        } else if (a == "--plot") {
            if (i + 1 >= args.size() ||
                !(endsWith(args[i + 1], ".svg") || endsWith(args[i + 1], ".png"))) {
                err << "movrik-kota: --plot needs a file name ending in .svg or .png\n" << kUsage;
                return std::nullopt;
            }
            run.plotFile = args[++i];
            if (endsWith(run.plotFile, ".png") && !paintPng) {
                err << "movrik-kota: this build cannot paint PNG plots; ask for an .svg\n";
                return std::nullopt;
            }
        } else if (a == "--headless") {
            // runtime options mean nothing to the laboratory
        } else if (a == "--data-dir" || a == "--assets" || a == "--size" || a == "--script" ||
                   a == "--trace") {
            // Skips the option's value, which would otherwise be refused as an unknown argument.
            ++i;
        } else {
            err << "movrik-kota: unknown argument \"" << a << "\"\n" << kUsage;
            return std::nullopt;
        }
    }
    if (!haveMode || run.mode >= static_cast<std::uint64_t>(catalog::kModeCount)) {
        err << "movrik-kota: --simulate needs a mode id 0 to 18\n" << kUsage;
        return std::nullopt;
    }
    if (!haveGames || run.games == 0 || run.games > kMaxOddsLabGames) {
        err << "movrik-kota: --games needs a number of games from 1 to " << kMaxOddsLabGames << "\n"
            << kUsage;
        return std::nullopt;
    }
    if (!run.plotFile.empty()) {
        // Checked here so that a long run is not played only to have its plot refused.
        if (const std::string hit = mk::protectedTarget(run.plotFile, keep); !hit.empty()) {
            err << "movrik-kota: --plot " << run.plotFile << " would write over " << hit
                << "; give it another file\n";
            return std::nullopt;
        }
    }
    if (!haveSeed)
        run.seed =
            (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    return run;
}

// Draws the report into the plot file, an .svg or a painted .png.
bool writePlot(const OddsLabReport& rep, const std::string& plotFile, const PlotPainter& paintPng) {
    const Plot plot = makeOddsPlot(rep);
    // Empty bytes stand for failure: whatever a failed painter left is cleared, and no file is
    // written.
    std::string bytes;
    if (endsWith(plotFile, ".svg"))
        bytes = plotToSvg(plot);
    else if (!paintPng(plot, bytes))
        bytes.clear();
    return !bytes.empty() && mk::FileUtils::writeFileAtomically(plotFile, bytes);
}

}  // namespace

int runOddsLab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const PlotPainter& paintPng, const mk::ProtectedFiles& keep, bool errIsTerminal) {
    const std::optional<LabRun> run = readCommandLine(args, err, paintPng, keep);
    if (!run)
        return 2;
    OddsLabReport rep;
    {
        // The inner block ends the progress line before the report is printed: its destructor
        // joins the thread and wipes the line, so the two cannot mix on a terminal.
        ProgressLine progress(err, run->games, errIsTerminal);
        rep = runOddsSimulation(static_cast<int>(run->mode), run->games, run->seed, 0.99,
                                static_cast<int>(run->threads), &progress.played);
    }
    if (run->json)
        printOddsReportJson(rep, out);
    else
        printOddsReport(rep, out);
    // Buffered output can fail as late as the flush, so the stream is tested only after it.
    out.flush();
    if (!out) {
        err << "movrik-kota: cannot write the report to standard output\n";
        return 1;
    }
    if (!run->plotFile.empty() && !writePlot(rep, run->plotFile, paintPng)) {
        err << "movrik-kota: cannot write the plot '" << run->plotFile << "'\n";
        return 1;
    }
    return 0;
}
