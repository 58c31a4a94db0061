// SPDX-License-Identifier: MIT
#include "engine/testing/Script.h"

#include "engine/base/AppSetup.h"
#include "engine/core/GamePad.h"
#include "engine/core/KeyCode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace mk {

namespace {

using Kind = ScriptCommand::Kind;

// Turns script text into a list of checked commands, running none of them. loadScript reads the
// file within the size limit and hands the text to parseScript, which goes line by line: it cuts
// the comment, splits the rest into words, treats session, file and expect lines itself and looks
// up other words in the syntax table, whose entry says which arguments to read. The first bad line
// ends the parse with a message and no script. The base64 functions carry file contents in
// recordings, and summaryLine writes the expect line that parseScript reads back.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Coordinates far off any screen and waits of more than about eleven days are typos; past
// these, swipe steps and frame counts would overflow.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxSeconds = 1e6;

// Strict: the whole word must be a finite number, so "10px" or "nan" are errors.
bool parseNumber(const std::string& word, float& out) {
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but leaves it alone on success, so an old value would
    // reject a good number.
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    // The 3e38 cap lies just under the largest float, about 3.4e38, so the narrowing below stays
    // in range.
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v) || std::fabs(v) > 3e38)
        return false;
    out = static_cast<float>(v);
    return true;
}

bool parseFinger(const std::string& word, int& out) {
    float v = 0;
    if (!parseNumber(word, v) || v < 0 || v > 9 || v != std::floor(v))
        return false;
    out = static_cast<int>(v);
    return true;
}

bool parseWhole(const std::string& word, std::uint64_t& out) {
    // Digits only, since strtoull would accept a minus sign and wrap the value round. The largest
    // 64-bit number has 20 digits, and errno catches 20-digit ones above it, such as
    // 99999999999999999999.
    if (word.empty() || word.size() > 20 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0)
        return false;
    out = v;
    return true;
}

bool parseSigned(const std::string& word, std::int64_t& out) {
    const bool negative = !word.empty() && word[0] == '-';
    std::uint64_t v = 0;
    // The sign is taken off first and the rest read as digits, so a lone "-" fails as an empty
    // word. The cap of 9e18 is below the signed 64-bit limit of about 9.22e18, so neither the cast
    // nor the minus can overflow.
    if (!parseWhole(negative ? word.substr(1) : word, v) || v > 9000000000000000000ULL)
        return false;
    out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

bool parsePixels(const std::string& word, int& out) {
    std::uint64_t v = 0;
    if (!parseWhole(word, v) || v < 1 || v > static_cast<std::uint64_t>(kMaxFrameSide))
        return false;
    out = static_cast<int>(v);
    return true;
}

// A character's position here is its six-bit value; base64Encode indexes the string and
// base64Decode searches it, so the order must stay as it is.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Syntax {
    Kind kind;
    int numbers;          // required numbers after the word
    bool optionalFinger;  // a finger may follow the numbers
    bool argument;        // one word (file or node name) instead of numbers
    const char* expected;
};

// Built once, on the first call, and shared by later ones. The command list in parseScript's error
// message is written out separately, so a new entry here needs a word there too.
const std::map<std::string, Syntax>& syntaxTable() {
    static const std::map<std::string, Syntax> table = {
        {"wait", {Kind::Wait, 1, false, false, "wait SECONDS"}},
        {"tap", {Kind::Tap, 2, false, false, "tap X Y"}},
        {"down", {Kind::Down, 2, true, false, "down X Y [FINGER]"}},
        {"move", {Kind::Move, 2, true, false, "move X Y [FINGER]"}},
        {"up", {Kind::Up, 2, true, false, "up X Y [FINGER]"}},
        {"cancel", {Kind::Cancel, 0, true, false, "cancel [FINGER]"}},
        {"swipe", {Kind::Swipe, 5, false, false, "swipe X1 Y1 X2 Y2 SECONDS"}},
        {"tapnode", {Kind::TapNode, 0, false, true, "tapnode NAME or tapnode #TAG"}},
        {"key", {Kind::KeyBack, 0, false, true, "key back"}},
        {"press", {Kind::Press, 0, false, true, "press KEY"}},
        {"release", {Kind::Release, 0, false, true, "release KEY"}},
        {"pad", {Kind::Pad, 0, false, true, "pad BUTTON"}},
        {"size", {Kind::Size, 2, false, false, "size WIDTH HEIGHT"}},
        {"background", {Kind::Background, 0, false, false, "background"}},
        {"foreground", {Kind::Foreground, 0, false, false, "foreground"}},
        {"shot", {Kind::Shot, 0, false, true, "shot FILE"}},
        {"dump", {Kind::Dump, 0, false, true, "dump FILE"}},
        {"quit", {Kind::Quit, 0, false, false, "quit"}},
    };
    return table;
}

}  // namespace

std::optional<Script> parseScript(const std::string& text, const std::string& fileName,
                                  std::string& error) {
    Script script;
    script.file = fileName;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures by reference, so the message carries the line number at the moment of the call. Its
    // nullopt converts to an empty result, so callers can return it directly.
    auto fail = [&](const std::string& what) {
        error = fileName + ":" + std::to_string(lineNo) + ": expected " + what;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (lineNo > kMaxScriptLines) {
            error = fileName + ": more than " + std::to_string(kMaxScriptLines) +
                    " lines, more than any script needs";
            return std::nullopt;
        }
        if (auto hash = raw.find('#'); hash != std::string::npos) {
            // "#" starts a comment, except as the first character of a tapnode tag.
            auto before = splitWords(raw.substr(0, hash));
            // "tapnode #7 # first" has only "tapnode" before the first '#', so the cut moves to
            // the second and "tapnode #7" remains.
            if (before.size() == 1 && before[0] == "tapnode")
                hash = raw.find('#', hash + 1);
            if (hash != std::string::npos)
                raw.erase(hash);
        }
        auto words = splitWords(raw);
        if (words.empty())
            continue;
        if (script.expect)
            return fail("nothing after the 'expect' line, which ends a recording");
        if (words[0] == "session") {
            SessionHeader h;
            // The word count is tested first, as the later tests index words[1] to words[4]. The
            // area is multiplied as long long; 8192 x 8192 passes both side limits but is over the
            // 4096 x 4096 total.
            if (words.size() != 5 || !script.commands.empty() || script.session ||
                !parseWhole(words[1], h.seed) || !parseSigned(words[2], h.startUnixSeconds) ||
                !parsePixels(words[3], h.widthPixels) || !parsePixels(words[4], h.heightPixels) ||
                static_cast<long long>(h.widthPixels) * h.heightPixels > kMaxFramePixels)
                return fail("'session SEED START WIDTH HEIGHT' once, before the first command");
            script.session = h;
            continue;
        }
        if (words[0] == "file") {
            SessionFile f;
            if (words.size() == 3 && script.commands.empty() &&
                words[1].find('/') == std::string::npos && words[1] != "." && words[1] != "..") {
                f.name = words[1];
                // A "-" leaves bytes unset and cannot be mistaken for data, because base64 text
                // has a length divisible by four. Undecodable data falls through to the error
                // below.
                if (words[2] != "-")
                    f.bytes = base64Decode(words[2]);
                if (words[2] == "-" || f.bytes) {
                    script.files.push_back(std::move(f));
                    continue;
                }
            }
            return fail("'file NAME BASE64' (or '-' for none) before the first command");
        }
        if (words[0] == "expect") {
            const std::vector<std::string>& names = appSetup().sessionCounts;
            SessionSummary e = emptySessionSummary();
            // One word for "expect", one per count and one for the digest: with two counts,
            // "expect 3 1 ab12" has four words and gives counts 3 and 1. The loop stops at the
            // first bad count.
            bool whole = words.size() == names.size() + 2 && !words.back().empty();
            for (std::size_t i = 0; whole && i < names.size(); ++i)
                whole = parseWhole(words[i + 1], e.counts[i]);
            if (!whole)
                return fail(expectForm(names));
            e.saveDigest = words.back();
            script.expect = e;
            script.expectLine = lineNo;
            continue;
        }
        auto it = syntaxTable().find(words[0]);
        if (it == syntaxTable().end())
            return fail(
                "a command (wait, tap, down, move, up, cancel, swipe, tapnode, key, press, "
                "release, pad, size, background, foreground, shot, dump, quit), not '" +
                words[0] + "'");
        const Syntax& syntax = it->second;
        ScriptCommand cmd;
        cmd.kind = syntax.kind;
        cmd.line = lineNo;
        size_t args = words.size() - 1;
        if (syntax.argument) {
            if (args != 1)
                return fail(syntax.expected);
            const std::string& word = words[1];
            if (syntax.kind == Kind::KeyBack) {
                if (word != "back")
                    return fail(syntax.expected);
            } else if (syntax.kind == Kind::Press || syntax.kind == Kind::Release) {
                // The lookup result is dropped: this only checks the name, and the word itself is
                // stored in text.
                if (!keyFromName(word))
                    return fail(
                        "a key (back, menu, space, enter, tab, backspace, up, down, left, "
                        "right, a to z, 0 to 9, f1 to f12) in " +
                        std::string(syntax.expected));
            } else if (syntax.kind == Kind::Pad) {
                if (!padButtonFromName(word))
                    return fail(
                        "a pad button (a, b, x, y, back, start, up, down, left, right, trigger) "
                        "in " +
                        std::string(syntax.expected));
            } else if (syntax.kind == Kind::TapNode && word.size() > 1 && word[0] == '#') {
                float v = 0;
                if (!parseNumber(word.substr(1), v) || v != std::floor(v) ||
                    std::fabs(v) > 2147483647.0f)
                    return fail("a whole number after '#' in " + std::string(syntax.expected));
                cmd.tag = static_cast<int>(v);
            } else if (syntax.kind == Kind::TapNode && word == "#") {
                return fail(syntax.expected);
            } else if ((syntax.kind == Kind::Shot || syntax.kind == Kind::Dump) && script.session &&
                       (word.find('/') != std::string::npos || word == "." || word == "..")) {
                // A recording comes from someone else: its pictures and dumps go into the
                // replay's own data folder, under plain names, and nowhere else.
                return fail("a plain file name (no folders) in " + std::string(syntax.expected) +
                            " in a recording, not '" + word + "'");
            }
            cmd.text = word;
        } else {
            // The finger is the one optional word: "down 10 20" has two arguments and leaves
            // finger 0, "down 10 20 3" has three and sets it to 3.
            size_t allowed = syntax.numbers + (syntax.optionalFinger ? 1 : 0);
            if (args < static_cast<size_t>(syntax.numbers) || args > allowed)
                return fail(syntax.expected);
            for (int i = 0; i < syntax.numbers; ++i) {
                float v = 0;
                if (!parseNumber(words[1 + i], v))
                    return fail("a number for '" + words[1 + i] + "' in " + syntax.expected);
                // A wait's only number and a swipe's fifth are times, with their own limit; the
                // others must pass the coordinate limit below.
                bool seconds = syntax.kind == Kind::Wait || (syntax.kind == Kind::Swipe && i == 4);
                if (seconds && v > kMaxSeconds)
                    return fail("at most 1000000 seconds for '" + words[1 + i] + "' in " +
                                syntax.expected);
                if (syntax.kind == Kind::Size && (v < 1 || v > kMaxFrameSide || v != std::floor(v)))
                    return fail("a whole number of pixels from 1 to " +
                                std::to_string(kMaxFrameSide) + " for '" + words[1 + i] + "' in " +
                                syntax.expected);
                if (!seconds && std::fabs(v) > kMaxCoordinate)
                    return fail("a coordinate from -1000000 to 1000000 for '" + words[1 + i] +
                                "' in " + syntax.expected);
                cmd.numbers.push_back(v);
                // Read again because parseNumber narrows to float: near 1000000 s neighbouring
                // floats are 0.0625 s apart, almost three frames of 1/45 s.
                if (syntax.kind == Kind::Wait)
                    cmd.seconds = std::strtod(words[1 + i].c_str(), nullptr);
            }
            // Each side has already passed its own limit; this bounds the product. 8192 x 2048 is
            // exactly the maximum of 16777216 pixels, and 8192 x 2049 is refused.
            if (syntax.kind == Kind::Size &&
                static_cast<long long>(cmd.numbers[0]) * static_cast<long long>(cmd.numbers[1]) >
                    kMaxFramePixels)
                return fail("a frame of at most " + std::to_string(kMaxFramePixels) +
                            " pixels (4096 x 4096) in " + std::string(syntax.expected));
            if (args == allowed && syntax.optionalFinger && !parseFinger(words.back(), cmd.finger))
                return fail("a finger 0 to 9 for '" + words.back() + "' in " + syntax.expected);
            bool timed = syntax.kind == Kind::Wait || syntax.kind == Kind::Swipe;
            if (timed && cmd.numbers.back() < 0)
                return fail("seconds of at least 0 in " + std::string(syntax.expected));
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::string expectForm(const std::vector<std::string>& countNames) {
    std::string form = "expect";
    for (std::string name : countNames) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        form += " " + name;
    }
    return form + " DIGEST";
}

// One zero per configured count, so parseScript can fill the counts by index.
SessionSummary emptySessionSummary() {
    return {std::vector<std::uint64_t>(appSetup().sessionCounts.size(), 0), ""};
}

// The digest must be a single non-empty word for parseScript to accept the line again.
std::string summaryLine(const SessionSummary& s) {
    std::string line = "expect";
    for (std::uint64_t count : s.counts) line += " " + std::to_string(count);
    return line + " " + s.saveDigest;
}

// Packs up to three bytes into 24 bits and emits them six at a time, with '=' for missing bytes.
// "Hi" is 0x48 0x69, padded to 0x486900, whose groups 18, 6 and 36 give "SGk"; the fourth place,
// past n = 2, becomes '='.
std::string base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kBase64[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Reverses base64Encode strictly: a length not divisible by four or a foreign character, line
// breaks included, gives no result, while empty text gives an empty string. For "SGk=" one pad is
// counted, v becomes 0x486900 and only 3 - 1 bytes come out, "Hi".
std::optional<std::string> base64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // strchr also matches the terminating zero, so a zero byte is ruled out before the
            // search.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            // Padding counts only in the last two places of the last group; an '=' elsewhere is
            // not in the alphabet and fails below, as does a letter after padding, such as "SG=k".
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            if (!at || pad > 0)
                return std::nullopt;
            v = v << 6 | static_cast<std::uint32_t>(at - kBase64);
        }
        for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 255);
    }
    return out;
}

std::optional<Script> loadScript(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a script";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    // Read in pieces up to one byte past the limit: a larger file is refused without reading it
    // all, and a script of a few lines costs a few lines (not the limit's worth of memory,
    // which every window started from a script would pay before its first frame).
    std::string text;
    char piece[64 * 1024];
    while (text.size() <= kMaxScriptBytes && in) {
        // The loop condition keeps the size at or below the limit, so the subtraction gives at
        // least 1 and text stops at 16777217 bytes at most.
        const std::size_t room = std::min(sizeof piece, kMaxScriptBytes + 1 - text.size());
        in.read(piece, static_cast<std::streamsize>(room));
        // A short last read puts the stream in a failed state, yet gcount still tells how many
        // bytes arrived; they are added before the loop ends.
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > kMaxScriptBytes) {
        error = path + ": the script is larger than " +
                std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB, more than any script needs";
        return std::nullopt;
    }
    return parseScript(text, path, error);
}

}  // namespace mk
