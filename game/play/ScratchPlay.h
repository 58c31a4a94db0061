#pragma once

#include <cstdint>

// What the odds laboratory plays on: a fast seeded generator and the records the draw rule
// touches, as plain numbers.

// PCG32: a couple of nanoseconds a number. The game's own source makes a system call per
// number, which would make the laboratory a thousand times slower without changing the odds.
struct Pcg32 {
    std::uint64_t state = 0, inc = 1;
    Pcg32(std::uint64_t seed, std::uint64_t stream) : inc((stream << 1u) | 1u) {
        (*this)();
        state += seed;
        (*this)();
    }
    std::uint32_t operator()() {
        const std::uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        auto x = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (x >> rot) | (x << ((32u - rot) & 31u));
    }
};

// The records the rule touches: what a fresh save would hold, never the player's save.
struct ScratchRecords {
    std::int64_t gameCount = 0, totalGames = 0;
    int mode = 0, stepIndex = 0, drawnOddsId = 0;
    bool backKey = true;
    std::int64_t addGame() {
        ++totalGames;
        return ++gameCount;
    }
    int gameMode() const { return mode; }
    int step() const { return stepIndex; }
    void hit(int id) {
        drawnOddsId = id;
        backKey = false;
    }
};
