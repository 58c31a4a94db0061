// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnderNode.h"
#include "tests/support/WritesFail.h"

namespace fs = std::filesystem;
using mk::Value;
using mk::ValueMap;
using mk::ValueVector;

namespace {

// Binary mode stores bytes such as \r and \xFF exactly as given. The stream is a temporary that
// closes at the end of the statement, so the caller can read the file on the next line.
void writeBytes(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& p) {
    // Binary again, so that comparing two results compares the files byte for byte.
    std::ifstream in(p, std::ios::binary);
    // The empty braces become a default iterator, which marks the end of the stream. A file that
    // cannot be opened therefore gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// One value of every kind, with the awkward corners of each.
ValueMap everyKind() {
    // The integers reach past 32 bits on purpose, and "min" has no positive counterpart in 64
    // bits, so digits read first and negated later would overflow. "wholeReal" must not come back
    // as the integer 3, and "spaces" and "empty" must not be trimmed or dropped. The Python script
    // in InteroperatesWithPythonPlistlib spells out the same entries: change both together.
    return ValueMap{
        {"int", 42},
        {"negative", -7},
        {"big", Value(static_cast<long long>(4102444800LL))},  // past 2038
        {"min", Value(static_cast<long long>(INT64_MIN))},
        {"real", 0.1},
        {"wholeReal", 3.0},
        {"yes", true},
        {"no", false},
        {"japanese", "現在のモード"},
        {"markup", "a<b>&c \"q\" 'x'"},
        {"lines", "one\ntwo\tthree"},
        {"spaces", "   "},
        {"empty", ""},
        {"array", ValueVector{1, "two", 3.5, false, ValueVector{}, ValueMap{}}},
        {"dict", ValueMap{{"inner", ValueMap{{"deep", 1}}}, {"emptyDict", ValueMap{}}}},
        {"「1/2~512モード」", 2},
    };
}

const char* python() {
    // Tries the paths in order and takes the first one this process may execute.
    for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (::access(p, X_OK) == 0)
            return p;
    // Null means no interpreter was found. One caller then leaves out a single check, the other
    // skips its whole test.
    return nullptr;
}

}  // namespace

TEST(Plist, RoundTripKeepsEveryKind) {
    TempDir dir;
    ValueMap m = everyKind();
    m["carriageReturn"] = "dos\r\nline";  // XML readers turn a raw CR into LF
    // Asserted rather than expected, because the rest of the test reads this file.
    ASSERT_TRUE(mk::FileUtils::getInstance().writeValueMapToFile(m, dir.file("a.plist")));
    ValueMap back = mk::FileUtils::getInstance().getValueMapFromFile(dir.file("a.plist"));
    // Equality here covers the carriage return too: written raw, "dos\r\nline" would come back as
    // "dos\nline", so the writer has to escape it.
    EXPECT_EQ(back, m);
    // Types are checked on their own, so the result does not depend on how Value compares 3 with
    // 3.0.
    EXPECT_EQ(back["int"].type(), Value::Type::Integer);
    EXPECT_EQ(back["wholeReal"].type(), Value::Type::Float);
    EXPECT_EQ(back["big"].asInt64(), 4102444800LL);
    // Same map, same bytes: saving twice must not churn the file.
    EXPECT_EQ(mk::plistToString(m), mk::plistToString(back));
}

TEST(Plist, DamagedInputReadsAsEmptyMap) {
    const std::string good = mk::plistToString(everyKind());
    // Each of the 5000 arrays is closed again, so depth is all that is unusual about this text. A
    // reader that recursed once per level without a limit could run out of stack on it.
    std::string deep = "<plist><dict><key>a</key>";
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    deep += "</dict></plist>";
    // Some rows are not well-formed XML, such as the truncated ones. Others are well-formed but
    // break the plist rules, such as a key without a value or text directly inside a dict, so an
    // XML parser alone would let them through.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"garbage", "\x01\x02not xml at all\xff"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated at the last byte", good.substr(0, good.size() - 2)},
        {"other root element", "<?xml version=\"1.0\"?><html><dict/></html>"},
        {"array at the root", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"two top values", "<plist><dict/><dict/></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><integer>1</integer></dict></plist>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12x</integer></dict></plist>"},
        {"bad real", "<plist><dict><key>a</key><real>one</real></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"stray text in dict", "<plist><dict>hello<key>a</key><true/></dict></plist>"},
        {"text alone in a dict", "<plist><dict><key>a</key><dict>x</dict></dict></plist>"},
        {"stray text in array", "<plist><dict><key>a</key><array>x<true/></array></dict></plist>"},
        {"text in a flag", "<plist><dict><key>a</key><true>yes</true></dict></plist>"},
        {"text before the top value", "<plist>x<dict/></plist>"},
        {"element inside string", "<plist><dict><key>a</key><string><b/></string></dict></plist>"},
        {"very deep nesting", deep},
    };
    // One bad entry empties the whole result: "12x" under a single key gives no map with the rest
    // in it. Compare the out-of-range integers further down, which are clamped instead.
    for (const auto& c : cases) EXPECT_TRUE(mk::plistFromString(c.bytes).empty()) << c.what;
    TempDir dir;
    // The same rule through the file layer: a file of zero bytes and a file that does not exist
    // both give an empty map, so the map alone does not tell the two apart.
    writeBytes(dir.file("zero.plist"), "");
    EXPECT_TRUE(mk::FileUtils::getInstance().getValueMapFromFile(dir.file("zero.plist")).empty());
    EXPECT_TRUE(mk::FileUtils::getInstance().getValueMapFromFile(dir.file("none.plist")).empty());
}

TEST(Plist, ReadsWhatOtherWritersProduce) {
    // Hand-written forms that our writer never emits but other writers do.
    ValueMap m = mk::plistFromString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<plist version=\"1.0\"><!-- c --><dict>\n"
        "  <key>cdata</key><string><![CDATA[<raw>&]]></string>\n"
        "  <key>selfClosed</key><string/>\n"
        "  <key>padded</key><integer> +12 </integer>\n"
        "  <key>hex</key><integer>0x10</integer>\n"
        "  <key>exp</key><real>1e3</real>\n"
        "  <key>dup</key><integer>1</integer><key>dup</key><integer>2</integer>\n"
        "  <key>entity</key><string>&#x3042;&amp;</string>\n"
        "  <key>pieces</key><string>a<!-- c -->b<![CDATA[<c>]]>d</string>\n"
        "  <key>spaces</key><string> </string><key> </key><true> </true>\n"
        "</dict></plist>");
    // Inside CDATA the characters < and & are plain text and need no escaping.
    EXPECT_EQ(mk::stringAt(m, "cdata"), "<raw>&");
    EXPECT_EQ(m["selfClosed"], Value(""));
    // Blanks around the number and a leading plus are accepted, while trailing letters, as in
    // "12x", are refused by the damaged-input test.
    EXPECT_EQ(m["padded"], Value(12));
    EXPECT_EQ(m["hex"], Value(16));
    EXPECT_EQ(m["exp"], Value(1000.0));
    // For a repeated key the later value wins: 1 is read first, then replaced by 2.
    EXPECT_EQ(m["dup"], Value(2));
    // The reference &#x3042; names the code point U+3042, which is あ.
    EXPECT_EQ(mk::stringAt(m, "entity"), "あ&");
    // The comment and the CDATA section split this string into separate pieces, "a", "b", "<c>"
    // and "d". The reader has to join them all instead of stopping at the first.
    EXPECT_EQ(mk::stringAt(m, "pieces"), "ab<c>d");
    // Blanks between elements are layout and are ignored, but a blank that is the whole content of
    // a string is data and stays.
    EXPECT_EQ(mk::stringAt(m, "spaces"), " ");
    // A key may be a single space as well. The blank inside <true> is tolerated, unlike the word
    // "yes" in the damaged-input test.
    EXPECT_EQ(m[" "], Value(true));
}

// What XML cannot hold (control characters, invalid UTF-8, non-characters) is replaced by
// U+FFFD when read, so keys that differ by such a character stay apart and every file we
// write back is one that any XML reader accepts.
TEST(Plist, TextXmlCannotHoldIsReplacedOnLoadAndWritesBackTheSame) {
    // The three UTF-8 bytes of U+FFFD.
    const std::string fffd = "\xEF\xBF\xBD";
    // The count is per replacement, not per byte. The three bytes of the encoded surrogate become
    // one U+FFFD, while the two bytes of the overlong slash and of the cut-off sequence become one
    // each. The last row holds only legal text, including a carriage return given as a reference,
    // and must count 0.
    const struct {
        const char* what;
        std::string inFile;  // raw bytes between <string> and </string>
        std::string read;
        int replaced;
    } cases[] = {
        {"control character reference", "a&#1;b", "a" + fffd + "b", 1},
        {"raw control character", "a\x02", "a" + fffd, 1},
        {"non-character", "&#xFFFE;", fffd, 1},
        {"stray byte", "x\xFFy", "x" + fffd + "y", 1},
        {"overlong slash", "\xC0\xAF", fffd + fffd, 2},
        {"encoded surrogate", "\xED\xA0\x80", fffd, 1},
        {"cut-off sequence", "\xE3\x81", fffd + fffd, 2},
        {"what XML holds", "\t\n&#13;é現&lt;", "\t\n\ré現<", 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no row expects, so a reader that left the counter untouched would
        // fail the check.
        int replaced = -1;
        ValueMap m = mk::plistFromString(
            "<plist><dict><key>k</key><string>" + c.inFile + "</string></dict></plist>", &replaced);
        EXPECT_EQ(mk::stringAt(m, "k"), c.read) << c.what;
        EXPECT_EQ(replaced, c.replaced) << c.what;
        int again = -1;
        // The second pass starts from text that already holds U+FFFD, a legal character. Nothing
        // is left to replace, so the map stays equal and the count is 0.
        EXPECT_EQ(mk::plistFromString(mk::plistToString(m), &again), m) << c.what;
        EXPECT_EQ(again, 0) << c.what;
    }

    // Two keys that differ only by a control character both survive a save.
    TempDir dir;
    // The keys are "a" with a control character, plain "a" and a lone invalid byte. Dropping bad
    // characters instead of replacing them would make the first two collide and lose a value.
    writeBytes(dir.file("keys.plist"),
               "<plist><dict><key>a&#1;</key><integer>1</integer>"
               "<key>a</key><integer>2</integer><key>\xFF</key><true/></dict></plist>");
    ValueMap loaded = mk::FileUtils::getInstance().getValueMapFromFile(dir.file("keys.plist"));
    EXPECT_EQ(loaded, (ValueMap{{"a" + fffd, 1}, {"a", 2}, {fffd, true}}));
    ASSERT_TRUE(mk::FileUtils::getInstance().writeValueMapToFile(loaded, dir.file("back.plist")));
    EXPECT_EQ(mk::FileUtils::getInstance().getValueMapFromFile(dir.file("back.plist")), loaded);
    if (const char* py = python()) {
        // Python's sys.exit turns the comparison into a status: three keys give False and thus 0,
        // any other number gives 1. A parse error raises and ends with a non-zero status too.
        std::string cmd = std::string(py) +
                          " -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                          "sys.exit(len(d) != 3)' " +
                          dir.file("back.plist");
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "plistlib cannot read the file written back";
    }
}

TEST(Plist, FailedWriteKeepsThePreviousFileAndIsTraced) {
    MK_SKIP_UNDER_NODE("captures stderr");
    TempDir dir;
    const std::string path = dir.file("save.plist");
    ASSERT_TRUE(mk::FileUtils::getInstance().writeValueMapToFile({{"a", 1}}, path));
    // Taken after the first, successful save; the failed saves below must leave exactly these
    // bytes.
    const std::string before = readBytes(path);
    std::vector<mk::TraceEvent> events;
    // The sink holds a reference to the vector, so it has to be removed before the vector goes out
    // of scope.
    int sink = mk::addTraceSink([&](const mk::TraceEvent& e) { events.push_back(e); });
    ::testing::internal::CaptureStderr();
    bool ok = false, again = false;
    {
        // Lives only inside these braces, so writing works again before the output is collected
        // and the folder is checked.
        WritesFail full;
        const std::string big(4096, 'x');
        // Both results are kept in variables and checked once the block and the capture have
        // ended.
        ok = mk::FileUtils::getInstance().writeValueMapToFile({{"a", 2}, {"b", big}}, path);
        again = mk::FileUtils::getInstance().writeValueMapToFile({{"a", 3}, {"b", big}}, path);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Removed before any assertion, so an early return from a failed ASSERT cannot leave a sink
    // that points at a dead vector.
    mk::removeTraceSink(sink);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(again);
    // Which file, why, and once for the same cause: not the temporary file's name.
    EXPECT_EQ(said, "movrik-kota: cannot write " + path +
                        ": File too large; the previous file is kept\n");
    EXPECT_EQ(readBytes(path), before);
    // The folder held one file before the failed saves, so any other name is a leftover.
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename(), "save.plist") << "a temporary file was left behind";
    // Each failed save is traced, although the message on stderr appears once for the two of them.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "save.write");
    EXPECT_EQ(mk::stringAt(events[0].fields, "file"), path);
    EXPECT_FALSE(mk::boolAt(events[0].fields, "ok"));
}

// One integer beyond 64 bits is read as the nearest end and counted; the rest of the document
// is read as it is.
TEST(Plist, IntegersBeyondSixtyFourBitsAreClampedNotFatal) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // The first two rows sit on either side of the limit: the largest 64-bit value is read as it
    // is with count 0, and one more gives the same value with count 1. The fourth row is one below
    // the smallest value.
    const struct {
        const char* text;
        std::int64_t read;
        int clamped;
    } cases[] = {
        {"9223372036854775807", kMax, 0},        {"9223372036854775808", kMax, 1},
        {"99999999999999999999999999", kMax, 1}, {"-9223372036854775809", kMin, 1},
        {"0x1FFFFFFFFFFFFFFFF", kMax, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int clamped = -1;
        mk::ValueMap m =
            mk::plistFromString(std::string("<plist><dict><key>a</key><integer>") + c.text +
                                    "</integer><key>b</key><string>kept</string>"
                                    "</dict></plist>",
                                nullptr, &clamped);
        // The pointer for replaced characters was passed as null above, so the clamp count can be
        // asked for without it.
        EXPECT_EQ(mk::int64At(m, "a"), c.read);
        // Key b follows the oversized integer, so finding it shows that reading went on past the
        // clamp.
        EXPECT_EQ(mk::stringAt(m, "b"), "kept");
        EXPECT_EQ(clamped, c.clamped);
    }
}

// A link (or any file) planted under the temporary file's name is neither written through nor
// replaced: the write takes another name, and the save is readable by its owner only.
TEST(Plist, TheTemporaryFileNeverFollowsALinkPlantedUnderItsName) {
    TempDir dir;
    const std::string path = dir.file("save.plist");
    const std::string victim = dir.file("victim");
    std::ofstream(victim) << "keep";
    // Has to match the name the writer tries first, built from the path, ".tmp" and the process
    // id. If that naming changes, change it here too, or the link is no longer in the writer's
    // way.
    const std::string planted = path + ".tmp" + std::to_string(::getpid());
    fs::create_symlink(victim, planted);
    ASSERT_TRUE(mk::FileUtils::getInstance().writeValueMapToFile({{"a", 1}}, path));
    // Writing through the link would have replaced this text with the plist.
    EXPECT_EQ(readBytes(victim), "keep");
    // The link must also still be a link, not a regular file put in its place.
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(mk::plistFromString(readBytes(path)).at("a"), mk::Value(1));
    // Masks out the owner's bits: mode 0600 leaves none and passes, while 0644 leaves the read
    // bits of group and others and fails.
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    // Only the save, the victim and the planted link may remain, so the other temporary name the
    // writer chose must be gone by now.
    for (const auto& e : fs::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "save.plist" || name == "victim" || e.path() == planted) << name;
    }
}

TEST(Plist, InteroperatesWithPythonPlistlib) {
    const char* py = python();
    if (!py)
        GTEST_SKIP() << "python3 not found; plistlib interop not checked";
    TempDir dir;
    const std::string ours = dir.file("ours.plist"), theirs = dir.file("theirs.plist");
    ASSERT_TRUE(mk::FileUtils::getInstance().writeValueMapToFile(everyKind(), ours));
    // The same content spelled in Python: it must equal what plistlib reads from our file,
    // and what plistlib writes must read back equal to ours.
    const std::string script = R"PY(
import plistlib, sys
expected = {
    "int": 42, "negative": -7, "big": 4102444800, "min": -2**63, "real": 0.1,
    "wholeReal": 3.0, "yes": True, "no": False, "japanese": "現在のモード",
    "markup": "a<b>&c \"q\" 'x'", "lines": "one\ntwo\tthree", "spaces": "   ",
    "empty": "", "array": [1, "two", 3.5, False, [], {}],
    "dict": {"inner": {"deep": 1}, "emptyDict": {}}, "「1/2~512モード」": 2,
}
with open(sys.argv[1], "rb") as f:
    got = plistlib.load(f)
for k in expected:
    if got.get(k) != expected[k] or type(got.get(k)) != type(expected[k]):
        print("mismatch", k, repr(got.get(k)), repr(expected[k]))
        sys.exit(1)
if set(got) != set(expected):
    print("keys differ", sorted(set(got) ^ set(expected)))
    sys.exit(1)
with open(sys.argv[2], "wb") as f:
    plistlib.dump(expected, f)
)PY";
    // The script compares types as well as values, because in Python 42 == 42.0 and True == 1 both
    // hold. It checks each expected key, then that no extra keys exist.
    writeBytes(dir.file("check.py"), script);
    std::string cmd = std::string(py) + " " + dir.file("check.py") + " " + ours + " " + theirs;
    // The script writes the second file only after all its comparisons have passed, so a failure
    // here must end the test before that file is read.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "plistlib disagrees with our file";
    ValueMap back = mk::FileUtils::getInstance().getValueMapFromFile(theirs);
    EXPECT_EQ(back, everyKind());
}
