// SPDX-License-Identifier: MIT
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mk::Value;
using mk::ValueMap;

TEST(Value, MissingKeysReadAsZeroFalseOrEmptyAndAreNotInserted) {
    ValueMap m;
    EXPECT_EQ(mk::intAt(m, "x"), 0);
    EXPECT_FALSE(mk::boolAt(m, "x"));
    EXPECT_EQ(mk::stringAt(m, "x"), "");
    // Reading must not insert a default entry, as the map's own operator[] would.
    EXPECT_TRUE(m.empty());
}

TEST(Value, ConversionsBetweenKinds) {
    EXPECT_TRUE(Value(7).asBool());
    EXPECT_FALSE(Value(0).asBool());
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value("42").asInt(), 42);
    EXPECT_EQ(Value(2.75).asInt(), 2);
    EXPECT_EQ(Value(int64_t{4102444800}).asInt64(), 4102444800);  // after 2038
    EXPECT_EQ(Value(12).asString(), "12");
}

// Converting a double outside the integer's range is undefined in C++, so the range has to be
// tested first. 2^63 is one more than kMax and must clamp, while -2^63 is exactly kMin. NaN and
// negative infinity give 0 instead of an end, and -0.9 loses its fraction towards zero.
TEST(Value, RealsBeyondSixtyFourBitsReadAsTheNearestEnd) {
    constexpr auto kMax = std::numeric_limits<int64_t>::max();
    constexpr auto kMin = std::numeric_limits<int64_t>::min();
    const struct {
        double real;
        int64_t expected;
    } cases[] = {
        {1e30, kMax},
        {-1e30, kMin},
        {9223372036854775808.0, kMax},
        {-9223372036854775808.0, kMin},
        {9.2e18, 9200000000000000000},
        {-0.9, 0},
        {std::nan(""), 0},
        {-INFINITY, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.real).asInt64(), c.expected) << c.real;
}

TEST(Value, NestedMapsCopyDeeply) {
    ValueMap inner{{"a", 1}};
    Value v(inner);
    Value copy = v;
    // The write goes through the copy alone: v must still hold 1, which also makes the two values
    // unequal.
    copy.asValueMap()["a"] = 2;
    EXPECT_EQ(mk::intAt(v.asValueMap(), "a"), 1);
    EXPECT_EQ(mk::intAt(copy.asValueMap(), "a"), 2);
    EXPECT_NE(v, copy);
}
