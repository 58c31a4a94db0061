// SPDX-License-Identifier: MIT
#include "game/play/OddsLab.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <utility>
#if MK_HAVE_THREADS
#include <mutex>
#include <thread>
#endif

#include "engine/io/FileUtils.h"
#include "game/play/FlagDraw.h"
#include "game/play/FreezeLuck.h"
#include "game/play/OddsPlot.h"
#include "game/play/PlayRules.h"
#include "game/play/ScratchPlay.h"
#include "game/savedata/ModeCatalog.h"

namespace {

OddsRow makeRow(int oddsId, std::uint64_t games, std::uint64_t hits, double p, double level) {
    OddsRow r;
    r.oddsId = oddsId;
    r.games = games;
    r.hits = hits;
    r.expectedOdds = 1.0 / p;
    r.observedOdds = hits ? static_cast<double>(games) / static_cast<double>(hits) : 0.0;
    binomialInterval(games, p, level, r.hitsLow, r.hitsHigh);
    const double n = static_cast<double>(games);
    r.oddsLow = r.hitsHigh ? n / static_cast<double>(r.hitsHigh) : 0.0;
    r.oddsHigh = r.hitsLow ? n / static_cast<double>(r.hitsLow) : 0.0;
    r.inside = hits >= r.hitsLow && hits <= r.hitsHigh;
    return r;
}

void longestRunExpectation(OddsLabReport& rep, double p) {
    const LongestRunLaw law = longestRunLaw(rep.games, p, rep.level);
    rep.expectedLongestRun = law.expected;
    rep.longestRunLow = static_cast<double>(law.low);
    rep.longestRunHigh = static_cast<double>(law.high);
    rep.longestRunInside = rep.longestRun >= law.low && rep.longestRun <= law.high;
}

// 1 when the game drew the freeze delay: a count, never a branch on a random number, which
// would be mispredicted one game in four.
std::uint64_t drewDelay(const DrawOutcome& out) {
    return out.delayed;
}

// What one stream of games saw; streams run on their own threads and are added up after.
// The streams are parts of one long run of games, one after the other: the games after a
// stream's last freeze run on into the next stream, so its first freeze and the dry runs
// around it are counted where the streams are added up, in their order.
struct FixedCounts {
    std::uint64_t hits[catalog::kOddsIdMax + 1] = {};
    std::uint64_t delays = 0;
    // Games each freeze took, in bins of `binWidth` (gapBinWidthFor the mode's chance); a
    // stream leaves its first freeze out, which took `firstTook` games counted from its start.
    std::uint64_t gaps[kGapBins + 1] = {};
    std::uint64_t binWidth = 1;
    std::uint64_t firstTook = 0;  // 0: no freeze
    // Longest run of games without a hit that a freeze ended (after the first), and the games
    // since the last freeze (all of them without one).
    std::uint64_t longest = 0, trailing = 0;
};

// Runs `make` once however many threads ask; the others wait until it has run.
class Once {
public:
    template <class F>
    void operator()(F&& make) {
#if MK_HAVE_THREADS
        std::call_once(flag_, std::forward<F>(make));
#else
        if (!done_) {
            make();
            done_ = true;
        }
#endif
    }

private:
#if MK_HAVE_THREADS
    std::once_flag flag_;
#else
    bool done_ = false;
#endif
};

// A stream's table, built from its own seeds by the first thread that plays a part of it.
struct StreamTable {
    FlagDraw draw;
    Once built;
};

void playFixed(int mode, StreamTable& table, Pcg32 seeds, std::uint64_t games, Pcg32 rng,
               FixedCounts& counts) {
    table.built([&] {
        table.draw.buildTableWith(mode, 0, seeds);
        table.draw.recordIndex = mode;
    });
    const FlagDraw& draw = table.draw;
    ScratchRecords rec;
    rec.mode = mode;
    // Counted on this thread's stack and handed over at the end: the streams' counts lie side
    // by side, and a hit written there would share a cache line with another thread's.
    FixedCounts c;
    // Locals, not the counts' members, so that the loop keeps them in registers.
    std::uint64_t delays = 0, longest = 0;
    const std::uint64_t binWidth = gapBinWidthFor(luck::freezeChance(mode));
    c.binWidth = binWidth;
    for (std::uint64_t g = 0; g < games; ++g) {
        const DrawOutcome out = draw.play(rec, rng);
        delays += drewDelay(out);
        if (out.kind == DrawOutcome::Kind::Hit) [[unlikely]] {
            ++c.hits[out.oddsId];
            const auto took = static_cast<std::uint64_t>(rec.gameCount);
            if (c.firstTook == 0) {
                c.firstTook = took;
            } else {
                ++c.gaps[std::min<std::uint64_t>((took - 1) / binWidth, kGapBins)];
                longest = std::max(longest, took - 1);
            }
            rec.gameCount = 0;  // the freeze starts the count again
        }
    }
    c.longest = longest;
    c.trailing = static_cast<std::uint64_t>(rec.gameCount);
    c.delays = delays;
    counts = c;
}

void reportFixed(OddsLabReport& rep, const FixedCounts& c) {
    // The games after the last freeze are a dry run too, cut short by the end.
    rep.longestRun = std::max(c.longest, c.trailing);
    rep.hitChance = luck::freezeChance(rep.mode);
    rep.gapBinWidth = gapBinWidthFor(rep.hitChance);
    rep.gapCounts.assign(std::begin(c.gaps), std::end(c.gaps));
    rep.delayShare = rep.games ? static_cast<double>(c.delays) / static_cast<double>(rep.games) : 0;

    const double t = 1.0 / FlagDraw::kTableSize;
    double all = 0;
    auto row = [&](int id, double p) {
        rep.rows.push_back(makeRow(id, rep.games, c.hits[id], p, rep.level));
        all += p;
    };
    if (rep.mode == catalog::kFreeMode) {
        row(13, 8 * t);
        row(14, 4 * t);
        row(15, 2 * t * 2.0 / 3.0);
        row(16, 1 * t);
        row(17, 2 * t / 3.0);
        std::uint64_t total = c.hits[13] + c.hits[14] + c.hits[15] + c.hits[16] + c.hits[17];
        rep.rows.push_back(makeRow(0, rep.games, total, all, rep.level));
    } else if (rep.mode == catalog::kMode98304) {
        row(17, 1.0 / 98304.0);
    } else {
        row(rep.mode, 1.0 / catalog::modeOddsDenominator(rep.mode));
    }
    // Streams are independent, so the longest run of the whole is the longest of any stream;
    // the expectation for n games in k streams is that of n games in one.
    longestRunExpectation(rep, all);
}

struct StepUpCounts {
    std::uint64_t gamesAt[catalog::kStepCount] = {}, clearsAt[catalog::kStepCount] = {};
    std::uint64_t clearedFinished[catalog::kStepCount] = {};
    std::uint64_t delays = 0, finished = 0, completed = 0;
};

// One table per step, built the way the game builds it when the step starts; where the hits
// lie in a table does not change the odds of a uniform index, so every stream climbs the same
// nine tables (2.3 MB), which the streams build between them: nine tables on each thread cost
// more than its games in a short run, most of it in page faults.
struct StepTables {
    std::uint64_t seed = 0;
    FlagDraw draws[catalog::kStepCount];
    Once built[catalog::kStepCount];
    const FlagDraw& at(int step) {
        built[step]([&] {
            Pcg32 seeds(seed ^ 0x7374657075ULL,
                        0x7461626c6573ULL + static_cast<std::uint64_t>(step));
            draws[step].buildTableWith(catalog::kStepUpMode, step, seeds);
            draws[step].recordIndex = catalog::kStepUpMode;
        });
        return draws[step];
    }
};

// The records of a game at step `Step`, where the mode and the step are constants: the loop of
// one step then holds its table, its limit and nothing else (the ladder's general records left
// the table's pointer and the step's limit to be read from memory on every game).
template <int Step>
struct StepRecords {
    std::int64_t gameCount = 0;
    std::int64_t addGame() { return ++gameCount; }
    static constexpr int gameMode() { return catalog::kStepUpMode; }
    static constexpr int step() { return Step; }
    void hit(int) {}
};

// Plays the games of step `Step` on its table until the step ends (the kind of game that ended
// it) or the games run out (Plain).
template <int Step>
DrawOutcome::Kind playStep(const FlagDraw& draw, std::int64_t& gameCount, Pcg32& random,
                           std::uint64_t& played, std::uint64_t games, std::uint64_t& delays) {
    StepRecords<Step> rec;
    rec.gameCount = gameCount;
    Pcg32 rng = random;
    std::uint64_t g = played, delayed = delays;
    DrawOutcome::Kind ended = DrawOutcome::Kind::Plain;
    while (g < games) {
        const DrawOutcome out = draw.play(rec, rng);
        ++g;
        delayed += drewDelay(out);
        if (out.kind != DrawOutcome::Kind::Plain) [[unlikely]] {
            ended = out.kind;
            break;
        }
    }
    gameCount = rec.gameCount;
    random = rng;
    played = g;
    delays = delayed;
    return ended;
}

using StepLoop = DrawOutcome::Kind (*)(const FlagDraw&, std::int64_t&, Pcg32&, std::uint64_t&,
                                       std::uint64_t, std::uint64_t&);
template <std::size_t... S>
constexpr std::array<StepLoop, sizeof...(S)> stepLoops(std::index_sequence<S...>) {
    return {playStep<static_cast<int>(S)>...};
}
constexpr auto kStepLoops = stepLoops(std::make_index_sequence<catalog::kStepCount>());

// The most games a challenge can take: every step's limit.
constexpr std::uint64_t longestChallenge() {
    std::uint64_t games = 0;
    for (int s = 0; s < catalog::kStepCount; ++s)
        games += static_cast<std::uint64_t>(catalog::stepLimit(s));
    return games;
}

// A ladder being climbed: the challenge in play and what the games so far came to.
struct Ladder {
    StepTables& tables;
    Pcg32 rng;
    StepUpCounts c;
    std::uint64_t delays = 0;
    std::int64_t gameCount = 0;
    int step = 0;

    bool inChallenge() const { return step != 0 || gameCount != 0; }

    // Plays `games` games, stopping wherever they end.
    void play(std::uint64_t games) {
        for (std::uint64_t g = 0; g < games;) step = afterStep(g, games);
    }
    // Plays on until the challenge in play (if any) has finished; returns the games it took.
    std::uint64_t finishChallenge() {
        std::uint64_t g = 0;
        while (inChallenge()) step = afterStep(g, std::numeric_limits<std::uint64_t>::max());
        return g;
    }

private:
    // The games of the step in play, up to `games` in all; returns the step to play next.
    int afterStep(std::uint64_t& g, std::uint64_t games) {
        const std::uint64_t first = g;
        const DrawOutcome::Kind ended = kStepLoops[static_cast<std::size_t>(step)](
            tables.at(step), gameCount, rng, g, games, delays);
        c.gamesAt[step] += g - first;
        if (ended == DrawOutcome::Kind::Hit) {
            ++c.clearsAt[step];
            gameCount = 0;
            const int next = playrules::afterStepCleared(step).next;
            if (next == 0) {  // the whole ladder is complete
                ++c.completed;
                finish(catalog::kStepCount);
            }
            return next;
        }
        if (ended == DrawOutcome::Kind::StepFailed)
            finish(step);
        return ended == DrawOutcome::Kind::Plain ? step : 0;
    }
    void finish(int stepsCleared) {
        ++c.finished;
        for (int s = 0; s < stepsCleared; ++s) ++c.clearedFinished[s];
        gameCount = 0;
    }
};

// A STEP-UP stream in parts: each part but the last plays on past its share of games until
// its last challenge has finished, and the next part plays that many games fewer, starting
// with a challenge of its own. Every part thus plays whole challenges and the stream its
// games exactly; a part plays all but the last longestChallenge() of its games before it
// needs to know how many games the part before took beyond its share.
class StepUpParts {
public:
    StepUpParts(StepTables& tables, std::uint64_t streams, std::uint64_t parts)
        : tables_(tables), streams_(streams), parts_(parts), beyond_(streams * parts) {
        for (auto& b : beyond_) b.store(kUnknown, std::memory_order_relaxed);
    }

    void play(std::uint64_t k, std::uint64_t j, std::uint64_t games, Pcg32 rng,
              StepUpCounts& counts) {
        // Each stream builds its share of the tables first, so that they are built side by
        // side; a stream that reaches a step whose table another is building waits for it.
        for (std::uint64_t s = k; s < catalog::kStepCount; s += streams_)
            tables_.at(static_cast<int>(s));
        Ladder ladder{tables_, rng, {}};
        const std::uint64_t early = games > longestChallenge() ? games - longestChallenge() : 0;
        ladder.play(early);
        const std::uint64_t owed = j == 0 ? 0 : awaitBeyond(k * parts_ + j - 1);
        ladder.play(games - std::min(games, owed) - early);
        const bool last = j + 1 == parts_;
        const std::uint64_t beyond = last ? 0 : ladder.finishChallenge();
        ladder.c.delays = ladder.delays;
        counts = ladder.c;
        auto& b = beyond_[k * parts_ + j];
        b.store(beyond, std::memory_order_release);
#if MK_HAVE_THREADS
        b.notify_all();
#endif
    }

private:
    static constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t awaitBeyond(std::uint64_t i) {
#if MK_HAVE_THREADS
        beyond_[i].wait(kUnknown, std::memory_order_acquire);
#endif
        return beyond_[i].load(std::memory_order_acquire);
    }
    StepTables& tables_;
    std::uint64_t streams_, parts_;
    std::vector<std::atomic<std::uint64_t>> beyond_;
};

void reportStepUp(OddsLabReport& rep, const StepUpCounts& c) {
    rep.challengesFinished = c.finished;
    rep.challengesCompleted = c.completed;
    rep.delayShare = rep.games ? static_cast<double>(c.delays) / static_cast<double>(rep.games) : 0;
    for (int s = 0; s < catalog::kStepCount; ++s)
        rep.rows.push_back(makeRow(catalog::stepOddsId(s), c.gamesAt[s], c.clearsAt[s],
                                   1.0 / catalog::stepOdds(s), rep.level));
    double reach = 1;
    for (int s = 0; s < catalog::kStepCount; ++s) {
        const double d = catalog::stepOdds(s);
        reach *= 1 - std::pow(1 - 1 / d, catalog::stepLimit(s));
        StepRow r;
        r.step = s;
        r.expected = reach;
        const double n = static_cast<double>(rep.challengesFinished);
        r.share = n > 0 ? static_cast<double>(c.clearedFinished[s]) / n : 0;
        std::uint64_t lo = 0, hi = 0;
        binomialInterval(rep.challengesFinished, reach, rep.level, lo, hi);
        r.low = n > 0 ? static_cast<double>(lo) / n : 0;
        r.high = n > 0 ? static_cast<double>(hi) / n : 0;
        r.inside = c.clearedFinished[s] >= lo && c.clearedFinished[s] <= hi;
        rep.steps.push_back(r);
    }
}

// Appends stream `c` to the games added up so far.
void add(FixedCounts& into, const FixedCounts& c) {
    for (int i = 0; i <= catalog::kOddsIdMax; ++i) into.hits[i] += c.hits[i];
    for (int i = 0; i <= kGapBins; ++i) into.gaps[i] += c.gaps[i];
    into.delays += c.delays;
    into.binWidth = c.binWidth;
    if (c.firstTook == 0) {
        into.trailing += c.trailing;
        return;
    }
    // The stream's first freeze ends the dry run that began in the streams before it.
    const std::uint64_t took = into.trailing + c.firstTook;
    ++into.gaps[std::min<std::uint64_t>((took - 1) / c.binWidth, kGapBins)];
    into.longest = std::max({into.longest, took - 1, c.longest});
    into.trailing = c.trailing;
}

void add(StepUpCounts& into, const StepUpCounts& c) {
    for (int s = 0; s < catalog::kStepCount; ++s) {
        into.gamesAt[s] += c.gamesAt[s];
        into.clearsAt[s] += c.clearsAt[s];
        into.clearedFinished[s] += c.clearedFinished[s];
    }
    into.delays += c.delays;
    into.finished += c.finished;
    into.completed += c.completed;
}

std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The games split into one stream per thread, each with generators of its own derived from
// the seed and its number, so a seed and a thread count always give the same report. Stream 0
// is the single-threaded laboratory's.
//
// A stream may be cut into `segments` parts with generators of their own, which any thread
// may play: a thread plays the parts of its own stream, then takes parts of the others, so a
// thread that shares its core with another program holds up no more than the part it is on.
// The parts are added up in their order, so who played them does not change the report.
// `play(k, j, n, rng, seeds, counts)` plays part j, n games, of stream k.
template <class Counts, class Play>
Counts playStreams(std::uint64_t games, std::uint64_t seed, int threads, int segments, Play play) {
    const auto streams = static_cast<std::uint64_t>(threads);
    const auto parts = static_cast<std::uint64_t>(segments);
    std::vector<Counts> counts(streams * parts);
    auto playPart = [&](std::uint64_t k, std::uint64_t j) {
        const std::uint64_t share = games / streams + (k < games % streams ? 1 : 0);
        const std::uint64_t n = share / parts + (j < share % parts ? 1 : 0);
        const std::uint64_t s = k == 0 ? seed : splitMix(seed + k);
        const Pcg32 rng = j == 0
                              ? Pcg32(s, 0x6f646473ULL + k)
                              : Pcg32(splitMix(s ^ (j * 0xd1b54a32d192ed03ULL)), 0x6f646473ULL + k);
        play(k, j, n, rng, Pcg32(s ^ 0x9e3779b97f4a7c15ULL, 0x73656564ULL + k),
             counts[k * parts + j]);
    };
#if MK_HAVE_THREADS
    // The next part of each stream that no thread has taken.
    std::vector<std::atomic<std::uint64_t>> next(streams);
    auto work = [&](std::uint64_t own) {
        for (std::uint64_t i = 0; i < streams; ++i) {
            const std::uint64_t k = (own + i) % streams;
            for (std::uint64_t j; (j = next[k].fetch_add(1, std::memory_order_relaxed)) < parts;)
                playPart(k, j);
        }
    };
    std::vector<std::thread> workers;
    for (std::uint64_t t = 1; t < streams; ++t) workers.emplace_back(work, t);
    work(0);
    for (auto& w : workers) w.join();
#else
    for (std::uint64_t k = 0; k < streams; ++k)
        for (std::uint64_t j = 0; j < parts; ++j) playPart(k, j);
#endif
    Counts total;
    for (const Counts& c : counts) add(total, c);
    return total;
}

// Parts per stream of a fixed mode: none on one thread; otherwise parts of about a
// millisecond's games, at most 4096 parts in all.
int segmentsFor(std::uint64_t games, int threads) {
    if (threads <= 1)
        return 1;
    const std::uint64_t share = games / static_cast<std::uint64_t>(threads);
    const std::uint64_t most =
        std::max<std::uint64_t>(1, 4096 / static_cast<std::uint64_t>(threads));
    return static_cast<int>(std::clamp<std::uint64_t>(share >> 19, 1, most));
}

std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string oddsText(double x) {
    return x > 0 ? "1/" + fmt("%.1f", x) : "-";
}

}  // namespace

std::uint64_t gapTotal(const OddsLabReport& report) {
    std::uint64_t total = 0;
    for (std::uint64_t c : report.gapCounts) total += c;
    return total;
}

double gapShareWithin(const OddsLabReport& report, int bins) {
    const std::uint64_t total = gapTotal(report);
    std::uint64_t within = 0;
    for (int i = 0; i < bins && i < static_cast<int>(report.gapCounts.size()); ++i)
        within += report.gapCounts[static_cast<size_t>(i)];
    return total ? static_cast<double>(within) / static_cast<double>(total) : 0;
}

std::uint64_t gapBinWidthFor(double chance) {
    if (chance <= 0)
        return 1;
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(1 / chance / 8)));
}

namespace {

// log1p(u) / u, smooth through u = 0.
double log1pOver(double u) {
    return std::fabs(u) < 1e-5 ? 1 - u / 2 + u * u / 3 : std::log1p(u) / u;
}

double logChoose(double m, double k) {
    return std::lgamma(m + 1) - std::lgamma(k + 1) - std::lgamma(m - k + 1);
}

// Root of a decreasing function on [lo, hi], to the last bit. The law asks for thousands of
// roots per report, so the bracket shrinks by false position (Illinois: the end that stays
// put has its value halved) rather than by halving alone, which took a report 4 ms; a step
// that fails to halve the bracket is followed by a halving, so it never takes more than twice
// the halvings. The ends themselves are never evaluated (the functions need not be finite
// there).
template <class F>
double rootOfDecreasing(F f, double lo, double hi) {
    double flo = std::numeric_limits<double>::quiet_NaN(), fhi = flo;
    int movedLast = 0;  // +1: lo moved last, -1: hi
    bool halve = true;
    for (int i = 0; i < 2100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        double x = mid;
        if (!halve && flo > 0 && fhi < 0 && std::isfinite(flo) && std::isfinite(fhi)) {
            x = lo + (hi - lo) * (flo / (flo - fhi));
            if (!(x > lo && x < hi))
                x = mid;
        }
        const double width = hi - lo;
        const double fx = f(x);
        if (fx > 0) {
            if (movedLast == 1)
                fhi *= 0.5;
            lo = x;
            flo = fx;
            movedLast = 1;
        } else {
            if (fx == 0)
                return x;
            if (movedLast == -1)
                flo *= 0.5;
            hi = x;
            fhi = fx;
            movedLast = -1;
        }
        halve = hi - lo > 0.5 * width;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

double longestRunAtLeast(std::uint64_t games, std::uint64_t x, double p) {
    if (x == 0)
        return 1;
    if (x > games || p >= 1)
        return 0;
    if (p <= 0)
        return 1;
    const double n = static_cast<double>(games), r = static_cast<double>(x);
    const double a = 1 - p, la = std::log1p(-p), lp = std::log(p);
    if (n < 6 * r) {
        // Only a few runs of x misses fit: inclusion-exclusion over k of them, each a hit
        // followed by x misses, or x misses from the very first game. Exact.
        double sum = 0;
        for (int k = 1;; ++k) {
            const double m = n - k * r;
            if (m < k - 1)
                break;
            double t = std::exp(k * r * la + (k - 1) * lp + logChoose(m, k - 1));
            if (m >= k)
                t += std::exp(k * r * la + k * lp + logChoose(m, k));
            sum += k % 2 ? t : -t;
        }
        return std::clamp(sum, 0.0, 1.0);
    }
    // Many runs fit: P(no run) = C rho^(n+1) up to terms that have died away, rho being the
    // root of rho^x (1 - rho) = p a^x other than a itself.
    const double e = 1 - (r + 1) * p;
    if (e < -0.01) {
        // rho = 1 - s close to 1 for long runs: solved in log s, where it is precise.
        const double top = -std::log(r + 1);
        auto h = [&](double ls) { return (lp + r * la) - (ls + r * std::log1p(-std::exp(ls))); };
        // h falls and is convex below `top`, and h(lp + r la) > 0: Newton's steps from there
        // climb to the root from below without passing it, in a handful of steps where the
        // bracket would take a dozen; the bracket is kept for a start it cannot use.
        double ls = std::max(lp + r * la, -800.0);
        bool found = false;
        for (int i = 0; i < 200 && !found; ++i) {
            const double es = std::exp(ls);
            const double slope = r * es / (1 - es) - 1;
            const double next = ls - h(ls) / slope;
            if (!(slope < 0) || !(next < top))
                break;
            found = !(next > ls);
            ls = std::max(ls, next);
        }
        const double s = std::exp(found ? ls : rootOfDecreasing(h, -800.0, top));
        const double oneMinusC = s * (1 / p - (r + 1)) / (1 - (r + 1) * s);
        return std::clamp(oneMinusC - (1 - oneMinusC) * std::expm1((n + 1) * std::log1p(-s)), 0.0,
                          1.0);
    }
    // rho = a + d; this form stays exact where rho meets a (x + 1 = 1/p, which every mode's
    // odds give for some x).
    auto g = [&](double d) { return r / a * log1pOver(d / a) - log1pOver(-d / p) / p; };
    const double d = rootOfDecreasing(g, -a, p);
    const double u = d / a, v = -d / p;
    const double q = std::fabs(u) < 1e-3 && std::fabs(v) < 1e-3
                         ? 0.5 - (u + v) / 3 + (u * u + u * v + v * v) / 4 -
                               (u * u * u + u * u * v + u * v * v + v * v * v) / 5
                         : (log1pOver(v) - log1pOver(u)) / (u - v);
    const double c = 1 / (p * ((r + 1) - r * q / (a * log1pOver(v))));
    return std::clamp(1 - c * std::exp((n + 1) * (la + std::log1p(u))), 0.0, 1.0);
}

LongestRunLaw longestRunLaw(std::uint64_t games, double p, double level) {
    LongestRunLaw law;
    auto f = [&](std::uint64_t x) { return longestRunAtLeast(games, x, p); };
    // Largest x in [0, games] with f(x) >= y (f falls from f(0) = 1).
    auto lastAtLeast = [&](double y) {
        std::uint64_t lo = 0, hi = games + 1;  // f(lo) >= y, f(hi) < y
        while (hi - lo > 1) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            (f(mid) >= y ? lo : hi) = mid;
        }
        return lo;
    };
    const double tail = (1 - level) / 2;
    law.low = lastAtLeast(1 - tail);                    // P(run < low) <= tail
    law.high = lastAtLeast(std::nextafter(tail, 1.0));  // P(run > high) <= tail
    // Mean = sum of f(x) for x = 1 .. games: ones up to `sure`, then a window where f falls to
    // nothing; a long window is summed on an even grid (f changes on a scale of 1/p there).
    const std::uint64_t sure = lastAtLeast(1 - 1e-15);
    const std::uint64_t end = lastAtLeast(1e-18);
    double sum = static_cast<double>(sure);
    if (end > sure) {
        const std::uint64_t first = sure + 1, count = end - sure;
        const std::uint64_t step = (count + 4095) / 4096;
        if (step == 1) {
            for (std::uint64_t x = first; x <= end; ++x) sum += f(x);
        } else {
            // Trapezoids between grid points, plus half the two ends, sum the integers.
            double prev = f(first), area = 0;
            for (std::uint64_t x = first; x < end;) {
                const std::uint64_t next = std::min(end, x + step);
                const double fn = f(next);
                area += 0.5 * (prev + fn) * static_cast<double>(next - x);
                prev = fn;
                x = next;
            }
            sum += area + 0.5 * (f(first) + f(end));
        }
    }
    law.expected = sum;
    return law;
}

void binomialInterval(std::uint64_t n, double p, double level, std::uint64_t& low,
                      std::uint64_t& high) {
    if (n == 0 || p <= 0) {
        low = high = 0;
        return;
    }
    if (p >= 1) {
        low = high = n;
        return;
    }
    const double nd = static_cast<double>(n), q = 1 - p;
    const double sd = std::sqrt(nd * p * q);
    const auto mode = std::min<std::uint64_t>(n, static_cast<std::uint64_t>((nd + 1) * p));
    const auto half = static_cast<std::uint64_t>(std::ceil(12 * sd + 30));
    const std::uint64_t first = mode > half ? mode - half : 0;
    const std::uint64_t last = std::min(n, mode + half);
    // Weights relative to the mode, by the ratio of neighbouring terms; beyond 12 standard
    // deviations the mass is far below anything a double can show.
    std::vector<double> w(static_cast<size_t>(last - first + 1));
    const size_t m = static_cast<size_t>(mode - first);
    w[m] = 1;
    for (std::uint64_t k = mode; k < last; ++k) {
        const size_t i = static_cast<size_t>(k - first);
        w[i + 1] = w[i] * (nd - static_cast<double>(k)) / static_cast<double>(k + 1) * p / q;
    }
    for (std::uint64_t k = mode; k > first; --k) {
        const size_t i = static_cast<size_t>(k - first);
        w[i - 1] = w[i] * static_cast<double>(k) / (nd - static_cast<double>(k) + 1) * q / p;
    }
    double total = 0;
    for (double x : w) total += x;
    const double tail = (1 - level) / 2 * total;
    double cum = 0;
    low = first;
    for (size_t i = 0; i < w.size(); ++i) {
        cum += w[i];
        if (cum > tail) {
            low = first + i;
            break;
        }
    }
    cum = 0;
    high = last;
    for (size_t i = w.size(); i-- > 0;) {
        cum += w[i];
        if (cum > tail) {
            high = first + i;
            break;
        }
    }
}

int defaultOddsLabThreads() {
#if MK_HAVE_THREADS
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#else
    return 1;
#endif
}

OddsLabReport runOddsSimulation(int mode, std::uint64_t games, std::uint64_t seed, double level,
                                int threads) {
    OddsLabReport rep;
    rep.mode = mode;
    rep.games = games;
    rep.seed = seed;
    rep.level = level;
    rep.threads = static_cast<int>(std::clamp<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(threads, 1)), 1, std::max<std::uint64_t>(games, 1)));
    threads = rep.threads;
    const auto start = std::chrono::steady_clock::now();
    if (mode == catalog::kStepUpMode) {
        StepTables tables;
        tables.seed = seed;
        const int segments = segmentsFor(games, threads);
        StepUpParts parts(tables, static_cast<std::uint64_t>(threads),
                          static_cast<std::uint64_t>(segments));
        reportStepUp(rep, playStreams<StepUpCounts>(
                              games, seed, threads, segments,
                              [&parts](std::uint64_t k, std::uint64_t j, std::uint64_t n, Pcg32 rng,
                                       Pcg32, StepUpCounts& c) { parts.play(k, j, n, rng, c); }));
    } else {
        std::vector<StreamTable> tables(static_cast<std::size_t>(threads));
        reportFixed(rep, playStreams<FixedCounts>(
                             games, seed, threads, segmentsFor(games, threads),
                             [mode, &tables](std::uint64_t k, std::uint64_t, std::uint64_t n,
                                             Pcg32 rng, Pcg32 seeds, FixedCounts& c) {
                                 playFixed(mode, tables[k], seeds, n, rng, c);
                             }));
    }
    rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rep;
}

void printOddsReport(const OddsLabReport& rep, std::ostream& out) {
    const std::string pct = fmt("%g%%", rep.level * 100);
    const auto& info = catalog::mode(rep.mode);
    out << "Odds laboratory: mode " << rep.mode << " (" << info.panelTitle << "), " << rep.games
        << " games, seed " << rep.seed << ", " << rep.threads
        << (rep.threads == 1 ? " thread, " : " threads, ") << pct << " intervals\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-8s %12s %10s %12s %12s   %-26s %s\n", "odds id", "games",
                  "hits", "observed", "expected", ("interval (" + pct + ")").c_str(), "inside");
    out << line;
    for (const OddsRow& r : rep.rows) {
        std::string id = r.oddsId ? std::to_string(r.oddsId) : "all";
        std::string range = oddsText(r.oddsLow) + " .. " + oddsText(r.oddsHigh);
        std::snprintf(line, sizeof line, "%-8s %12llu %10llu %12s %12s   %-26s %s\n", id.c_str(),
                      static_cast<unsigned long long>(r.games),
                      static_cast<unsigned long long>(r.hits), oddsText(r.observedOdds).c_str(),
                      oddsText(r.expectedOdds).c_str(), range.c_str(), r.inside ? "yes" : "NO");
        out << line;
    }
    if (rep.mode != catalog::kStepUpMode) {
        out << "longest run without a hit: " << rep.longestRun << " games (expected "
            << fmt("%.0f", rep.expectedLongestRun) << ", " << pct << " range "
            << fmt("%.0f", rep.longestRunLow) << " .. " << fmt("%.0f", rep.longestRunHigh) << ") "
            << (rep.longestRunInside ? "yes" : "NO") << "\n";
        const std::uint64_t freezes = gapTotal(rep);
        out << "games per freeze: " << freezes << " freezes";
        for (const int bins : kGapMarks) {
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
            std::snprintf(line, sizeof line,
                          "  cleared step %d (1/%d)%s: %8.4f%%  expected %8.4f%%  "
                          "interval %8.4f%% .. %8.4f%%  %s\n",
                          s.step, catalog::stepOdds(s.step),
                          s.step == catalog::kStepCount - 1 ? ", whole ladder" : "", s.share * 100,
                          s.expected * 100, s.low * 100, s.high * 100, s.inside ? "yes" : "NO");
            out << line;
        }
    }
    out << "freeze delay drawn on " << fmt("%.3f", rep.delayShare * 100)
        << "% of games (expected 25%)\n";
    out << fmt("%.3f", rep.seconds) << " s, "
        << fmt("%.1f", rep.seconds > 0 ? static_cast<double>(rep.games) / rep.seconds / 1e6 : 0)
        << " million games per second\n";
}

void printOddsReportJson(const OddsLabReport& rep, std::ostream& out) {
    auto num = [](double v) { return std::isfinite(v) ? fmt("%.17g", v) : std::string("null"); };
    auto b = [](bool v) { return v ? "true" : "false"; };
    out << "{\"mode\":" << rep.mode << ",\"games\":" << rep.games << ",\"seed\":" << rep.seed
        << ",\"threads\":" << rep.threads << ",\"level\":" << num(rep.level) << ",\"odds\":[";
    for (size_t i = 0; i < rep.rows.size(); ++i) {
        const OddsRow& r = rep.rows[i];
        out << (i ? "," : "") << "{\"oddsId\":" << r.oddsId << ",\"games\":" << r.games
            << ",\"hits\":" << r.hits << ",\"observedOdds\":" << num(r.observedOdds)
            << ",\"expectedOdds\":" << num(r.expectedOdds) << ",\"hitsLow\":" << r.hitsLow
            << ",\"hitsHigh\":" << r.hitsHigh << ",\"oddsLow\":" << num(r.oddsLow)
            << ",\"oddsHigh\":" << num(r.oddsHigh) << ",\"inside\":" << b(r.inside) << "}";
    }
    out << "]";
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
    out << ",\"delayShare\":" << num(rep.delayShare) << ",\"seconds\":" << num(rep.seconds)
        << "}\n";
}

bool wantsOddsLab(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--simulate") != args.end();
}

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool parseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s.size() > 20)
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

}  // namespace

int runOddsLab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const PlotPainter& paintPng) {
    const char* usage =
        "usage: movrik-kota --simulate MODE --games N [--seed S] [--threads T] [--json]\n"
        "                   [--plot FILE.svg|FILE.png]\n";
    std::string plotFile;
    std::uint64_t mode = 0, games = 0, seed = 0;
    std::uint64_t threads = static_cast<std::uint64_t>(defaultOddsLabThreads());
    bool haveMode = false, haveGames = false, haveSeed = false, json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::uint64_t& into, const char* what) {
            if (i + 1 >= args.size() || !parseUnsigned(args[i + 1], into)) {
                err << "movrik-kota: " << a << " needs " << what << "\n" << usage;
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--simulate") {
            if (!value(mode, "a mode id 0 to 18"))
                return 2;
            haveMode = true;
        } else if (a == "--games") {
            if (!value(games, "a number of games"))
                return 2;
            haveGames = true;
        } else if (a == "--seed") {
            if (!value(seed, "an unsigned number"))
                return 2;
            haveSeed = true;
        } else if (a == "--threads") {
            if (!value(threads, "a number of threads of at least 1") || threads == 0) {
                if (threads == 0)
                    err << "movrik-kota: --threads needs a number of threads of at least 1\n"
                        << usage;
                return 2;
            }
            threads = std::min<std::uint64_t>(threads, 1024);
        } else if (a == "--json") {
            json = true;
        } else if (a == "--plot") {
            if (i + 1 >= args.size() ||
                !(endsWith(args[i + 1], ".svg") || endsWith(args[i + 1], ".png"))) {
                err << "movrik-kota: --plot needs a file name ending in .svg or .png\n" << usage;
                return 2;
            }
            plotFile = args[++i];
            if (endsWith(plotFile, ".png") && !paintPng) {
                err << "movrik-kota: this build cannot paint PNG plots; ask for an .svg\n";
                return 2;
            }
        } else if (a == "--headless") {
            // runtime options mean nothing to the laboratory
        } else if (a == "--data-dir" || a == "--assets" || a == "--size" || a == "--script" ||
                   a == "--trace") {
            ++i;
        } else {
            err << "movrik-kota: unknown argument \"" << a << "\"\n" << usage;
            return 2;
        }
    }
    if (!haveMode || mode >= static_cast<std::uint64_t>(catalog::kModeCount)) {
        err << "movrik-kota: --simulate needs a mode id 0 to 18\n" << usage;
        return 2;
    }
    if (!haveGames || games == 0) {
        err << "movrik-kota: --games needs a number of games of at least 1\n" << usage;
        return 2;
    }
    if (!haveSeed)
        seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    const OddsLabReport rep =
        runOddsSimulation(static_cast<int>(mode), games, seed, 0.99, static_cast<int>(threads));
    if (json)
        printOddsReportJson(rep, out);
    else
        printOddsReport(rep, out);
    if (plotFile.empty())
        return 0;
    const Plot plot = makeOddsPlot(rep);
    std::string bytes;
    if (endsWith(plotFile, ".svg"))
        bytes = plotToSvg(plot);
    else if (!paintPng(plot, bytes))
        bytes.clear();
    if (bytes.empty() || !mk::FileUtils::writeFileAtomically(plotFile, bytes)) {
        err << "movrik-kota: cannot write the plot '" << plotFile << "'\n";
        return 1;
    }
    return 0;
}
