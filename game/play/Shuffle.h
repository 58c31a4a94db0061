#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>

// The game's one shuffle, for the flag table and every small table drawn from: Fisher-Yates
// with an unbiased bounded draw (multiply and reject), so every permutation is equally likely,
// on an engine of its own seeded afresh from `nextSeed` for each shuffle.
template <class T, class SeedSource>
void shuffleFresh(T* data, std::size_t n, SeedSource& nextSeed) {
    std::mt19937 engine(static_cast<std::uint32_t>(nextSeed()));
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
