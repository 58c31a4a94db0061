// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/backend/sdl/RendererChoice.h"
#include "engine/backend/sdl/RuntimeOptions.h"

using mk::sdl::parseRuntimeOptions;
using mk::sdl::RuntimeOptions;

namespace {

// Runs tables of inputs through command-line parsing and the renderer choice, and compares the
// results. The option tests go through one helper that puts a program name in front, so a table
// lists only what a user would type. Parsing gives filled options or an error text, while the
// renderer choice takes its two strings directly and reports doubts through a warning string.
bool parse(std::vector<const char*> args, RuntimeOptions& out, std::string& error) {
    args.insert(args.begin(), "movrik-kota");
    // The array has no closing null pointer as main's argv has, so the count alone marks its end.
    return parseRuntimeOptions(static_cast<int>(args.size()), args.data(), out, error);
}

}  // namespace

TEST(RuntimeOptions, ReadsEveryOption) {
    RuntimeOptions o;
    std::string error;
    // Mixes both spellings, "--seed=7" and "--size 360x640". A failed parse stops the test here,
    // before any field is read.
    ASSERT_TRUE(
        parse({"--headless", "--script", "s.txt", "--seed=7", "--size", "360x640", "--trace",
               "t.jsonl", "--data-dir", "/tmp/d", "--assets=/a", "--picture-cache", "/tmp/p"},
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
    EXPECT_EQ(o.pictureCache, "/tmp/p");
}

// A value missing at the end and an empty one after "=" give the same kind of message. A size
// needs exactly two numbers, neither of them zero.
TEST(RuntimeOptions, RefusesBadValues) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--script"}, "--script needs a value"},
        {{"--seed="}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed expects"},
        {{"--seed", "12abc"}, "--seed expects"},
        {{"--size", "576"}, "--size expects"},
        {{"--size", "0x1024"}, "--size expects"},
        {{"--size", "576x1024x3"}, "--size expects"},
        {{"--renderer", "vulkan"}, "--renderer expects gl, cpu or auto, not 'vulkan'"},
        {{"--renderer"}, "--renderer needs a value"},
    };
    for (const auto& c : cases) {
        RuntimeOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.message;
        // rfind from position 0 can match only at the start, so "--seed expects" passes whatever
        // words follow it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// The command line wins over the environment; a variable that says nothing known is reported
// rather than silently taken for a choice.
TEST(RendererChoice, CommandLineThenEnvironmentThenAutomatic) {
    using mk::sdl::RendererChoice;
    struct Case {
        // Empty means the option was not given; "auto" is a real choice and so beats "gl" in the
        // environment.
        const char* commandLine;
        const char* environment;
        RendererChoice expected;
        // "GPU" warns, but "nonsense" beside "cpu" does not, as the command line has already
        // decided.
        bool warns;
    } cases[] = {
        {"", nullptr, RendererChoice::automatic, false},
        {"gl", "cpu", RendererChoice::gl, false},
        {"auto", "gl", RendererChoice::automatic, false},
        {"", "cpu", RendererChoice::cpu, false},
        {"", "", RendererChoice::automatic, false},
        {"", "GPU", RendererChoice::automatic, true},
        {"cpu", "nonsense", RendererChoice::cpu, false},
    };
    for (const auto& c : cases) {
        std::string warning;
        EXPECT_EQ(mk::sdl::chooseRenderer(c.commandLine, c.environment, warning), c.expected)
            << c.commandLine << " / " << (c.environment ? c.environment : "(unset)");
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
    RuntimeOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--renderer=cpu"}, o, error)) << error;
    EXPECT_EQ(o.renderer, "cpu");
}

// "LLVM" alone proves nothing: the Radeon's name has it too, while llvmpipe counts even when
// wrapped inside zink's name.
TEST(RendererChoice, KnowsTheDriversThatDrawInSoftware) {
    struct Case {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mk::sdl::glDrawsInSoftware(c.name), c.software) << c.name;
}
