#include <gtest/gtest.h>

#include "engine/backend/sdl/OpenLink.h"
#include "engine/testing/Script.h"

using namespace mk;
using Kind = ScriptCommand::Kind;

TEST(ScriptParse, ReadsEveryCommandWithLinesAndComments) {
    const char* text =
        "# a whole-line comment\n"
        "wait 1.5   # trailing comment\n"
        "\n"
        "tap 100 200\n"
        "down 1 2\n"
        "move 3 4 1\n"
        "up 5 6 1\n"
        "cancel\n"
        "cancel 2\n"
        "swipe 0 0 100 0 0.5\n"
        "tapnode startButton\n"
        "tapnode #42 # the lever\n"
        "key back\n"
        "background\n"
        "foreground\n"
        "shot out/a.png\n"
        "dump tree.json\n"
        "quit\n";
    std::string error;
    auto script = parseScript(text, "s.txt", error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands;
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_FLOAT_EQ(c[0].numbers[0], 1.5f);
    EXPECT_EQ(c[1].kind, Kind::Tap);
    EXPECT_EQ(c[1].line, 4);
    EXPECT_EQ(c[2].finger, 0);
    EXPECT_EQ(c[3].finger, 1);
    EXPECT_EQ(c[5].kind, Kind::Cancel);
    EXPECT_EQ(c[6].finger, 2);
    EXPECT_EQ(c[7].numbers.size(), 5u);
    EXPECT_EQ(c[8].text, "startButton");
    EXPECT_FALSE(c[8].tag);
    ASSERT_TRUE(c[9].tag);
    EXPECT_EQ(*c[9].tag, 42);
    EXPECT_EQ(c[10].kind, Kind::KeyBack);
    EXPECT_EQ(c[13].text, "out/a.png");
    EXPECT_EQ(c[14].kind, Kind::Dump);
    EXPECT_EQ(c[15].kind, Kind::Quit);
}

TEST(ScriptParse, ReportsFileLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"jump 1 2", "s.txt:1: expected a command"},
        {"wait", "s.txt:1: expected wait SECONDS"},
        {"wait 1 2", "s.txt:1: expected wait SECONDS"},
        {"wait abc", "s.txt:1: expected a number for 'abc'"},
        {"wait -1", "s.txt:1: expected seconds of at least 0"},
        {"wait nan", "s.txt:1: expected a number"},
        {"wait 1e10", "s.txt:1: expected at most 1000000 seconds for '1e10'"},
        {"wait 1e39", "s.txt:1: expected a number for '1e39'"},
        {"\nswipe 0 4e90 1 1 1", "s.txt:2: expected a number for '4e90'"},
        {"swipe 0 4e30 1 1 1", "s.txt:1: expected a coordinate from -1000000 to 1000000"},
        {"down -2e6 0", "s.txt:1: expected a coordinate from -1000000 to 1000000"},
        {"swipe 0 0 1 1 2e6", "s.txt:1: expected at most 1000000 seconds"},
        {"\n\ntap 10px 20", "s.txt:3: expected a number for '10px'"},
        {"tap 1", "s.txt:1: expected tap X Y"},
        {"down 1 2 x", "s.txt:1: expected a finger 0 to 9"},
        {"down 1 2 1.5", "s.txt:1: expected a finger 0 to 9"},
        {"move 1 2 3 4", "s.txt:1: expected move X Y [FINGER]"},
        {"swipe 0 0 1 1", "s.txt:1: expected swipe X1 Y1 X2 Y2 SECONDS"},
        {"tapnode", "s.txt:1: expected tapnode NAME"},
        {"tapnode #x", "s.txt:1: expected a whole number after '#'"},
        {"key home", "s.txt:1: expected key back"},
        {"shot", "s.txt:1: expected shot FILE"},
        {"quit now", "s.txt:1: expected quit"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseScript(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " → " << error;
    }
    std::string error;
    EXPECT_FALSE(loadScript("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
}

TEST(OpenLink, OnlyPlainHttpLinksAreHandedOn) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/app?id=1&x=2", true},
        {"HTTP://example.org", true},
        {"http://", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--evil", false},
        {"https://example.org/$(id);`id`", true},  // harmless without a shell
    };
    for (const auto& c : cases) EXPECT_EQ(sdl::isOpenableLink(c.url), c.ok) << c.url;
    EXPECT_FALSE(sdl::openLinkWithDesktop("ftp://example.org"));
}
