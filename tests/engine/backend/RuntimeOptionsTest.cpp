// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/backend/sdl/RuntimeOptions.h"

using mk::sdl::parseRuntimeOptions;
using mk::sdl::RuntimeOptions;

namespace {

bool parse(std::vector<const char*> args, RuntimeOptions& out, std::string& error) {
    args.insert(args.begin(), "movrik-kota");
    return parseRuntimeOptions(static_cast<int>(args.size()), args.data(), out, error);
}

}  // namespace

TEST(RuntimeOptions, ReadsEveryOption) {
    RuntimeOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--script", "s.txt", "--seed=7", "--size", "360x640",
                       "--trace", "t.jsonl", "--data-dir", "/tmp/d", "--assets=/a"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.seed.value_or(0), 7u);
    EXPECT_EQ(o.width, 360);
    EXPECT_EQ(o.height, 640);
    EXPECT_EQ(o.traceFile, "t.jsonl");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/a");
}

TEST(RuntimeOptions, RefusesBadValues) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"}, {{"--script"}, "--script needs a value"},
        {{"--seed="}, "--seed needs a value"},     {{"--seed", "-1"}, "--seed expects"},
        {{"--seed", "12abc"}, "--seed expects"},   {{"--size", "576"}, "--size expects"},
        {{"--size", "0x1024"}, "--size expects"},  {{"--size", "576x1024x3"}, "--size expects"},
    };
    for (const auto& c : cases) {
        RuntimeOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.message;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}
