// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

// The 32-bit Mersenne Twister (MT19937), the same numbers as std::mt19937 for a seed, kept in
// 32-bit words and made in blocks the compiler vectorises: the flag table's 65536-entry
// shuffle took 0.39 ms with the standard engine, most of it making numbers, which every
// thread of the odds laboratory pays once per table (nine tables for STEP-UP).
class MersenneTwister {
public:
    explicit MersenneTwister(std::uint32_t seed) {
        words_[0] = seed;
        for (std::uint32_t i = 1; i < kN; ++i)
            words_[i] = 1812433253u * (words_[i - 1] ^ (words_[i - 1] >> 30)) + i;
    }
    std::uint32_t operator()() {
        if (next_ >= kN) [[unlikely]]
            twist();
        std::uint32_t y = words_[next_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

private:
    static constexpr std::uint32_t kN = 624, kM = 397;
    static std::uint32_t mix(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        const std::uint32_t y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }
    void twist() {
        std::uint32_t i = 0;
        for (; i < kN - kM; ++i) words_[i] = mix(words_[i], words_[i + 1], words_[i + kM]);
        for (; i < kN - 1; ++i) words_[i] = mix(words_[i], words_[i + 1], words_[i + kM - kN]);
        words_[kN - 1] = mix(words_[kN - 1], words_[0], words_[kM - 1]);
        next_ = 0;
    }
    std::uint32_t words_[kN];
    std::uint32_t next_ = kN;
};

// The game's one shuffle, for the flag table and every small table drawn from: Fisher-Yates
// with an unbiased bounded draw (multiply and reject), so every permutation is equally likely,
// on an engine of its own seeded afresh from `nextSeed` for each shuffle.
template <class T, class SeedSource>
void shuffleFresh(T* data, std::size_t n, SeedSource& nextSeed) {
    MersenneTwister engine(static_cast<std::uint32_t>(nextSeed()));
    for (std::size_t i = n; i > 1; --i) {
        const auto bound = static_cast<std::uint32_t>(i);
        std::uint64_t m = static_cast<std::uint64_t>(engine()) * bound;
        auto low = static_cast<std::uint32_t>(m);
        if (low < bound) {
            const std::uint32_t threshold = (0u - bound) % bound;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(engine()) * bound;
                low = static_cast<std::uint32_t>(m);
            }
        }
        std::swap(data[i - 1], data[m >> 32]);
    }
}

// The same for a whole array or vector.
template <class Table, class SeedSource>
void shuffleFresh(Table& table, SeedSource& nextSeed) {
    shuffleFresh(table.data(), table.size(), nextSeed);
}
