// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace mk {

// The one way into randomness and clocks. The game uses the system's sources; the harness and
// script mode replace them with seeded ones that follow game time, so every run repeats.
struct Seams {
    // Uniform 32-bit random number (the system's arc4random in the game).
    std::function<std::uint32_t()> random32;
    // One 32-bit value from the non-deterministic seeding device.
    std::function<std::uint32_t()> seedDevice;
    // Monotonic real-time clock in nanoseconds.
    std::function<std::int64_t()> clockNanos;
    // Current wall time in Unix seconds.
    std::function<std::int64_t()> unixSeconds;
    // Local calendar of a Unix time.
    std::function<std::tm(std::int64_t unixSeconds)> localCalendar;
    // The languages the player's system asks for, best first (locale names such as
    // "en_US.UTF-8" or tags such as "en-GB"), and whether it asks for less motion. A game reads
    // them once, when it starts without a choice of its own saved.
    std::function<std::vector<std::string>()> preferredLanguages;
    std::function<bool()> prefersReducedMotion;
};

// The process-wide seams; installed with the system sources at first use.
Seams& seams();
// Restores the system sources.
void useSystemSeams();
// The locale variables' languages in the order POSIX reads them: LANGUAGE's list (a GNU
// extension, used only with a real locale), then LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> environmentLanguages();
// Seeded sources: random numbers from a fast generator seeded with `seed`; the clocks start at
// `startUnixSeconds` and advance only through `advanceSeededClock`. The system's preferences
// are left out (no languages, no reduced motion), so a run never depends on the machine's locale.
// The calendar uses the process's time zone unless `utcCalendar` is set, which tests use to stay
// independent of TZ.
void useSeededSeams(std::uint64_t seed, std::int64_t startUnixSeconds, bool utcCalendar = false);
void advanceSeededClock(double seconds);

}  // namespace mk
