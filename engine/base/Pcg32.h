// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace mk {

// PCG32 (O'Neill's permuted congruential generator): a couple of nanoseconds a number and good
// enough statistically for draws. The seeded seams and the odds laboratory both use it, so a
// seed means the same sequence everywhere.
struct Pcg32 {
    std::uint64_t state = 0, inc = 1;

    Pcg32() = default;
    // `stream` picks one of 2^63 independent sequences; `seed` the place in it.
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

}  // namespace mk
