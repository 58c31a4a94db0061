// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "engine/base/RealText.h"

using mk::shortestRealText;
using mk::shortestRealTextPortable;

namespace {

// The bits are copied with memcpy because reading the integer through a cast pointer would break
// the language's aliasing rules. Each 64-bit pattern gives some double, NaN and the infinities
// included, so callers must filter those out.
double fromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

// The shorter of the two notations is expected, with fixed winning a tie: 0.0001 takes six
// characters against five for 1e-04, while 0.001 and 1e-03 both take five. Exponents carry a sign
// and at least two digits.
TEST(RealText, ShortestFixedOrScientific) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {100.0, "100"},
        {123456.0, "123456"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {0.0001, "1e-04"},
        {0.001, "0.001"},
        {1e-05, "1e-05"},
        {2.5e-07, "2.5e-07"},
        {-3.25, "-3.25"},
        {1.0 / 3, "0.3333333333333333"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortestRealTextPortable(c.value), c.text) << c.text;
        EXPECT_EQ(shortestRealText(c.value), c.text) << c.text;
    }
}

// The browser's build writes saves through the portable path: it must give the very bytes the
// desktop's to_chars gives, or a save would change as it moves between them.
TEST(RealText, PortableAgreesWithTheStandardLibrary) {
    // The fixed seed repeats the same bit patterns on each run, so a failing index can be
    // reproduced.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        double d = fromBits(random());
        if (!std::isfinite(d))
            continue;
        ASSERT_EQ(shortestRealTextPortable(d), shortestRealText(d)) << i;
        // A short decimal such as 12.345, between -99.999 and 99.999, negative on even rounds.
        // Random bits would hardly ever give one.
        double nice = static_cast<double>(random() % 100000) / 1000.0 * (i % 2 ? 1 : -1);
        ASSERT_EQ(shortestRealTextPortable(nice), shortestRealText(nice)) << nice;
        double u = unit(random);
        ASSERT_EQ(shortestRealTextPortable(u), shortestRealText(u)) << u;
    }
}
