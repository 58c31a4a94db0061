#include "engine/base/Value.h"

#include <gtest/gtest.h>

using mk::Value;
using mk::ValueMap;

TEST(Value, MissingKeysReadAsZeroFalseOrEmptyAndAreNotInserted) {
    ValueMap m;
    EXPECT_EQ(mk::intAt(m, "x"), 0);
    EXPECT_FALSE(mk::boolAt(m, "x"));
    EXPECT_EQ(mk::stringAt(m, "x"), "");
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

TEST(Value, NestedMapsCopyDeeply) {
    ValueMap inner{{"a", 1}};
    Value v(inner);
    Value copy = v;
    copy.asValueMap()["a"] = 2;
    EXPECT_EQ(mk::intAt(v.asValueMap(), "a"), 1);
    EXPECT_EQ(mk::intAt(copy.asValueMap(), "a"), 2);
    EXPECT_NE(v, copy);
}
