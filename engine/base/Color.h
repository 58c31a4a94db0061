// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace mk {

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    // Constructors rather than an aggregate: the browser build's clang 14 takes Color3B(r, g, b)
    // only from a constructor.
    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
    static constexpr Color3B gray() { return {128, 128, 128}; }
    static constexpr Color3B red() { return {255, 0, 0}; }
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color3B can be passed wherever a Color4B is expected; Color3B::red()
    // becomes {255, 0, 0, 255}, opaque unless an alpha is given.
    constexpr Color4B(Color3B c, std::uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace mk
