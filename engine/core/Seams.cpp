// SPDX-License-Identifier: MIT
#include "engine/core/Seams.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#if defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

#include "engine/base/Pcg32.h"

namespace mk {

namespace {

// Supplies randomness, clocks, the calendar and the player's preferences as replaceable functions.
// seams() holds the one Seams object, and useSystemSeams and useSeededSeams overwrite its members
// in place, so references to it stay valid. The seeded functions share this state and read it at
// each call, so advanceSeededClock moves both seeded clocks at once. Both installers must set
// every member, or a source from the other mode would stay in use.
struct SeededState {
    Pcg32 random;
    Pcg32 seeds;
    std::int64_t startUnix = 0;
    double elapsed = 0;
};

SeededState& seeded() {
    static SeededState s;
    return s;
}

std::tm localTm(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm out{};
    localtime_r(&tt, &out);
    return out;
}

std::tm utcTm(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm out{};
    gmtime_r(&tt, &out);
    return out;
}

void installSystem(Seams& s) {
#if defined(__EMSCRIPTEN__)
    // The browser's libc has no arc4random; getentropy draws from the page's crypto source.
    s.random32 = [] {
        std::uint32_t r = 0;
        getentropy(&r, sizeof r);
        return r;
    };
#else
    s.random32 = [] { return static_cast<std::uint32_t>(arc4random()); };
#endif
    s.seedDevice = [] {
        // Static, so that one device is made at the first call and reused.
        static std::random_device device;
        return static_cast<std::uint32_t>(device());
    };
    // steady_clock does not jump when the system's time is changed, unlike the system_clock behind
    // unixSeconds.
    s.clockNanos = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    };
    s.unixSeconds = [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    };
    s.localCalendar = localTm;
    s.preferredLanguages = environmentLanguages;
    // The desktop has no standard place to ask; a page asks its browser (the web runner).
    s.prefersReducedMotion = [] { return false; };
}

}  // namespace

std::vector<std::string> environmentLanguages() {
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    std::vector<std::string> out;
    // An unset variable and an empty one count alike, and the first of the three with a value
    // wins.
    std::string locale = get("LC_ALL");
    if (locale.empty())
        locale = get("LC_MESSAGES");
    if (locale.empty())
        locale = get("LANG");
    if (!locale.empty() && locale != "C" && locale != "POSIX" && locale.rfind("C.", 0) != 0) {
        const std::string list = get("LANGUAGE");
        std::size_t from = 0;
        // "de:fr" gives "de" up to 2, then "fr" up to 5, the end; from becomes 6 and the loop
        // stops. Empty pieces, as in "de::fr", are skipped.
        while (from <= list.size()) {
            const std::size_t to = std::min(list.find(':', from), list.size());
            if (to > from)
                out.push_back(list.substr(from, to - from));
            from = to + 1;
        }
    }
    // "C" and "POSIX" are still added here; only the LANGUAGE list is left out for them.
    if (!locale.empty())
        out.push_back(locale);
    return out;
}

Seams& seams() {
    static Seams s = [] {
        Seams fresh;
        installSystem(fresh);
        return fresh;
    }();
    return s;
}

void useSystemSeams() {
    installSystem(seams());
}

void useSeededSeams(std::uint64_t seed, std::int64_t startUnixSeconds, bool utcCalendar) {
    SeededState& st = seeded();
    st.random = Pcg32(seed, 0x4d4b5241ULL);
    // A second generator, so that draws from random32 do not shift the values of seedDevice.
    st.seeds = Pcg32(seed ^ 0x9e3779b97f4a7c15ULL, 0x53454544ULL);
    st.startUnix = startUnixSeconds;
    st.elapsed = 0;
    Seams& s = seams();
    s.random32 = [] { return seeded().random(); };
    s.seedDevice = [] { return seeded().seeds(); };
    s.clockNanos = [] { return static_cast<std::int64_t>(seeded().elapsed * 1e9); };
    // Fractions are cut off: a start of 100 with 1.9 s elapsed gives 101.
    s.unixSeconds = [] { return seeded().startUnix + static_cast<std::int64_t>(seeded().elapsed); };
    s.localCalendar = utcCalendar ? utcTm : localTm;
    s.preferredLanguages = [] { return std::vector<std::string>(); };
    s.prefersReducedMotion = [] { return false; };
}

void advanceSeededClock(double seconds) {
    seeded().elapsed += seconds;
}

}  // namespace mk
