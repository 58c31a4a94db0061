// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backend/sdl/OpenLink.h"
#include "engine/testing/Script.h"

using namespace mk;
using Kind = ScriptCommand::Kind;

// Script text is parsed here into commands, a recording's header and its closing summary, and
// links are checked before the desktop gets them. A good parse gives an object holding the
// commands in order with their line numbers; a bad one gives nothing and fills the error string
// with the file, the line and what was expected. Tests that expect success therefore print that
// string when the parse fails. Two tests reach outside the process's memory: one writes a
// temporary script file and removes it, the other changes PATH and sets it again.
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
    // 18 lines less the whole-line comment and the blank one leave 16 commands.
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_FLOAT_EQ(c[0].numbers[0], 1.5f);
    EXPECT_EQ(c[1].kind, Kind::Tap);
    EXPECT_EQ(c[1].line, 4);
    // A finger left out is finger 0, as in "down 1 2"; in "move 3 4 1" the third number names
    // finger 1.
    EXPECT_EQ(c[2].finger, 0);
    EXPECT_EQ(c[3].finger, 1);
    EXPECT_EQ(c[5].kind, Kind::Cancel);
    EXPECT_EQ(c[6].finger, 2);
    // A swipe keeps its four coordinates and its seconds together in numbers, in the order
    // written.
    EXPECT_EQ(c[7].numbers.size(), 5u);
    EXPECT_EQ(c[8].text, "startButton");
    // A name leaves the tag unset. In "#42 # the lever" the first '#' marks a tag, since digits
    // follow it directly, and the second starts a comment that must not end up in the argument.
    EXPECT_FALSE(c[8].tag);
    ASSERT_TRUE(c[9].tag);
    EXPECT_EQ(*c[9].tag, 42);
    EXPECT_EQ(c[10].kind, Kind::KeyBack);
    EXPECT_EQ(c[13].text, "out/a.png");
    EXPECT_EQ(c[14].kind, Kind::Dump);
    EXPECT_EQ(c[15].kind, Kind::Quit);
}

TEST(ScriptParse, ReportsFileLineAndWhatWasExpected) {
    // Size is checked in two stages. 1e39 is beyond what a float can hold (about 3.4e38) and is
    // refused as no number at all, while 1e10 reads as a number and then fails the limit of
    // 1000000 seconds. The same split separates the coordinates 4e90 and 4e30.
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
        // Searching backwards from position 0 can match at position 0 alone, so this asks whether
        // the error starts with the message. A case may thus give a shortened message, as "wait
        // nan" does.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " → " << error;
    }
    // A file that cannot be opened has no line to blame, so its error must name the path instead.
    std::string error;
    EXPECT_FALSE(loadScript("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
}

// The file is read in pieces: one of exactly the limit is read whole (its last command
// included), one byte more is refused.
TEST(ScriptParse, AScriptFileIsReadWholeUpToTheLimit) {
    // The process id keeps test runs going on side by side from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("mk-script-limit-" + std::to_string(::getpid()) + ".txt");
    for (const std::size_t size : {kMaxScriptBytes, kMaxScriptBytes + 1}) {
        const std::string last = "quit\n";
        // Filler and last command together make exactly the wanted size: size - 5 bytes of '#',
        // then the 5 bytes of "quit\n".
        std::string text(size - last.size(), '#');
        // A newline at bytes 79, 159 and so on gives lines of 79 '#' and a newline, 80 bytes each.
        // They all read as comments, so the filler adds no commands.
        for (std::size_t i = 79; i < text.size(); i += 80) text[i] = '\n';
        // The filler need not end on a multiple of 80. Without this newline "quit" would join the
        // last comment and vanish from the script.
        text.back() = '\n';
        {
            // Binary mode writes the bytes as they are, so the size stays exact. The block closes
            // the stream, and with that flushes it, before the file is loaded.
            std::ofstream out(path, std::ios::binary);
            out << text << last;
        }
        std::string error;
        const auto script = loadScript(path.string(), error);
        if (size == kMaxScriptBytes) {
            ASSERT_TRUE(script) << error;
            // The single command sits in the very last bytes, so finding it shows that the tail
            // was read too.
            ASSERT_EQ(script->commands.size(), 1u);
            EXPECT_EQ(script->commands[0].kind, Kind::Quit);
        } else {
            EXPECT_FALSE(script);
            EXPECT_NE(error.find("larger than 16 MB"), std::string::npos) << error;
        }
    }
    std::filesystem::remove(path);
}

// The session and file lines form a header and the expect line a footer; none of them counts as a
// command, which leaves six, from wait to quit.
TEST(ScriptParse, ReadsARecordingsHeaderKeysAndLastLine) {
    // The explicit length of 10 keeps the zero byte that would otherwise end the string: 7
    // characters of "<plist>", the zero, the 0xff and the literal's own terminator. With the
    // accented letter after them, the saved file is plainly not ASCII text.
    const std::string save = std::string("<plist>\0\xff", 10) + "é";
    const std::string text =
        "# recorded\n"
        "session 18446744073709551615 -5 540 960\n"
        "file Data_Mode.plist " +
        base64Encode(save) +
        "\n"
        "file other.plist -\n"
        "wait 2166.6666666666665\n"
        "press space\n"
        "release f9\n"
        "pad start\n"
        "size 720 1280\n"
        "quit\n"
        "expect 12 3 0123abcd\n";
    std::string error;
    auto script = parseScript(text, "r.script", error);
    ASSERT_TRUE(script) << error;
    ASSERT_TRUE(script->session);
    // This is the largest unsigned 64-bit value; reading the seed as a signed number or through a
    // double would change it.
    EXPECT_EQ(script->session->seed, 18446744073709551615ULL);
    EXPECT_EQ(script->session->startUnixSeconds, -5);
    EXPECT_EQ(script->session->widthPixels, 540);
    EXPECT_EQ(script->session->heightPixels, 960);
    ASSERT_EQ(script->files.size(), 2u);
    EXPECT_EQ(script->files[0].bytes, save);
    // A '-' in place of the base64 text leaves bytes unset, which is not the same as a file with
    // empty contents.
    EXPECT_FALSE(script->files[1].bytes);
    const auto& c = script->commands;
    ASSERT_EQ(c.size(), 6u);
    // A recording's wait keeps every digit: 97500 frames, not one more or less.
    EXPECT_DOUBLE_EQ(c[0].seconds * 45, 97500);
    EXPECT_EQ(c[1].kind, Kind::Press);
    EXPECT_EQ(c[1].text, "space");
    EXPECT_EQ(c[2].kind, Kind::Release);
    EXPECT_EQ(c[3].kind, Kind::Pad);
    EXPECT_EQ(c[3].text, "start");
    EXPECT_EQ(c[4].kind, Kind::Size);
    ASSERT_TRUE(script->expect);
    EXPECT_EQ(*script->expect, (SessionSummary{{12, 3}, "0123abcd"}));
    // The footer keeps its line number as the commands do: it is the 11th line, counting the
    // leading comment.
    EXPECT_EQ(script->expectLine, 11);
    // Writing the parsed summary out again gives the line it was read from, without a newline.
    EXPECT_EQ(summaryLine(*script->expect), "expect 12 3 0123abcd");
}

// Besides wrong arguments, these cases hold the order of a recording: one session line at most,
// session and file lines ahead of the commands, and nothing after expect. Key names are matched by
// case, so "SPACE" is refused, and a file name may not climb out of its folder with "../".
TEST(ScriptParse, RefusesBrokenRecordingLines) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"press", "s.txt:1: expected press KEY"},
        {"press home", "s.txt:1: expected a key"},
        {"release SPACE", "s.txt:1: expected a key"},
        {"pad", "s.txt:1: expected pad BUTTON"},
        {"pad select", "s.txt:1: expected a pad button"},
        {"size 10", "s.txt:1: expected size WIDTH HEIGHT"},
        {"size 0 10", "s.txt:1: expected a whole number of pixels"},
        {"size 10.5 10", "s.txt:1: expected a whole number of pixels"},
        {"session 1 2 3", "s.txt:1: expected 'session SEED START WIDTH HEIGHT'"},
        {"session -1 2 3 4", "s.txt:1: expected 'session"},
        {"session 1 2 3 4\nsession 1 2 3 4", "s.txt:2: expected 'session"},
        {"wait 1\nsession 1 2 3 4", "s.txt:2: expected 'session"},
        {"file a.plist", "s.txt:1: expected 'file NAME BASE64'"},
        {"file a.plist abc", "s.txt:1: expected 'file NAME BASE64'"},
        {"file ../a.plist -", "s.txt:1: expected 'file NAME BASE64'"},
        {"wait 1\nfile a.plist -", "s.txt:2: expected 'file NAME BASE64'"},
        {"expect 1 2", "s.txt:1: expected expect GAMES FREEZES DIGEST"},
        {"expect x 2 d", "s.txt:1: expected expect GAMES FREEZES DIGEST"},
        {"expect 1 2 d\nwait 1", "s.txt:2: expected nothing after the 'expect' line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseScript(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " → " << error;
    }
}

// Lengths 0 to 4 cover each padding: one byte left over gives "==", two give "=", and three fill a
// group of four characters. The empty string must decode to an empty result, which differs from
// the failed one that damaged text gives.
TEST(ScriptParse, Base64RoundTripsAnyBytesAndRefusesDamage) {
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"),
                                     std::string("abc"), std::string("\0\x01\xfe\xff", 4)})
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64Encode("Man"), "TWFu");
    EXPECT_EQ(base64Encode("Ma"), "TWE=");
    // In turn: a length that is no multiple of four, padding in the middle, a character outside
    // the alphabet, three pads that leave 6 bits and so no whole byte, and padding at the start.
    for (const char* bad : {"TWF", "TW=u", "TWF*", "T===", "=AAA"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

// A link passes with an http or https scheme in either case, something after the "//", and no
// space or newline. Text such as "--help" has no scheme, and a launcher could read it as an
// option.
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

TEST(OpenLink, ADesktopWithoutALauncherReportsTheLinkUnopened) {
    // The share counts as made when its link opened, so a missing launcher must not look
    // like one that started.
    const char* old = std::getenv("PATH");
    // Copied to a string because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("PATH", "/nonexistent-folder-for-the-test", 1);
    // The result is held until PATH is set again, so the check and its report run with the usual
    // search path.
    const bool opened = sdl::openLinkWithDesktop("https://example.org/");
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
}
