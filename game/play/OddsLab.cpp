// SPDX-License-Identifier: MIT
#include "game/play/OddsLab.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>
#if MK_HAVE_THREADS
#include <mutex>
#include <thread>
#endif

#include "engine/io/FileUtils.h"
#include "game/odds/FreezeLuck.h"
#include "game/odds/OddsLaw.h"
#include "game/play/FlagDraw.h"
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

// Adds to the progress count, where there is one.
void count(std::atomic<std::uint64_t>* played, std::uint64_t games) {
    if (played)
        played->fetch_add(games, std::memory_order_relaxed);
}

void playFixed(int mode, StreamTable& table, Pcg32 seeds, std::uint64_t games, Pcg32 rng,
               FixedCounts& counts, std::atomic<std::uint64_t>* played) {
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
    // In steps, counted after each: the games and what they draw are the same either way.
    for (std::uint64_t g = 0; g < games;) {
        const std::uint64_t from = g, end = std::min(games, g + kPlayedStep);
        for (; g < end; ++g) {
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
        count(played, end - from);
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
              StepUpCounts& counts, std::atomic<std::uint64_t>* played) {
        // Each stream builds its share of the tables first, so that they are built side by
        // side; a stream that reaches a step whose table another is building waits for it.
        for (std::uint64_t s = k; s < catalog::kStepCount; s += streams_)
            tables_.at(static_cast<int>(s));
        Ladder ladder{tables_, rng, {}};
        // A ladder played in steps stops and goes on where it was, so counting after each
        // step changes nothing it draws.
        auto playCounted = [&](std::uint64_t n) {
            for (std::uint64_t g = 0; g < n;) {
                const std::uint64_t step = std::min(n - g, kPlayedStep);
                ladder.play(step);
                count(played, step);
                g += step;
            }
        };
        const std::uint64_t early = games > longestChallenge() ? games - longestChallenge() : 0;
        playCounted(early);
        const std::uint64_t owed = j == 0 ? 0 : awaitBeyond(k * parts_ + j - 1);
        playCounted(games - std::min(games, owed) - early);
        const bool last = j + 1 == parts_;
        const std::uint64_t beyond = last ? 0 : ladder.finishChallenge();
        count(played, beyond);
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

int defaultOddsLabThreads() {
#if MK_HAVE_THREADS
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#else
    return 1;
#endif
}

OddsLabReport runOddsSimulation(int mode, std::uint64_t games, std::uint64_t seed, double level,
                                int threads, std::atomic<std::uint64_t>* played) {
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
                              [&parts, played](std::uint64_t k, std::uint64_t j, std::uint64_t n,
                                               Pcg32 rng, Pcg32, StepUpCounts& c) {
                                  parts.play(k, j, n, rng, c, played);
                              }));
    } else {
        std::vector<StreamTable> tables(static_cast<std::size_t>(threads));
        reportFixed(rep,
                    playStreams<FixedCounts>(
                        games, seed, threads, segmentsFor(games, threads),
                        [mode, &tables, played](std::uint64_t k, std::uint64_t, std::uint64_t n,
                                                Pcg32 rng, Pcg32 seeds, FixedCounts& c) {
                            playFixed(mode, tables[k], seeds, n, rng, c, played);
                        }));
    }
    rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rep;
}
