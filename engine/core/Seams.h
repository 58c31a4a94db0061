// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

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
};

// The process-wide seams; installed with the system sources at first use.
Seams& seams();
// Restores the system sources.
void useSystemSeams();
// Seeded sources: random numbers from a fast generator seeded with `seed`; the clocks start at
// `startUnixSeconds` and advance only through `advanceSeededClock`. The calendar uses the
// process's time zone unless `utcCalendar` is set, which tests use to stay independent of TZ.
void useSeededSeams(std::uint64_t seed, std::int64_t startUnixSeconds, bool utcCalendar = false);
void advanceSeededClock(double seconds);

}  // namespace mk
