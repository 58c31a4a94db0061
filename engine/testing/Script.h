// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mk {

// One line of a script (see the runtime's --help): what to do and its arguments, with the
// line it came from for messages.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Down,
        Move,
        Up,
        Cancel,
        Swipe,
        TapNode,
        KeyBack,
        Press,    // press KEY: a key goes down
        Release,  // release KEY: and up again
        Pad,      // pad BUTTON: a game pad's button, pressed and let go the next frame
        Size,     // size W H: the window's frame becomes W x H pixels
        Background,
        Foreground,
        Shot,
        Dump,
        Quit,
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::vector<float> numbers;  // coordinates, seconds
    // A wait's seconds at full precision: a recording's waits must come out as whole frames
    // however long they are.
    double seconds = 0;
    int finger = 0;
    std::string text;        // file name, node name
    std::optional<int> tag;  // tapnode #TAG
};

// How a recorded session ended: the application's counts (one per name of
// AppSetup::sessionCounts) and a digest of the save file. The application supplies it; a replay
// must end with the same.
struct SessionSummary {
    std::vector<std::uint64_t> counts;
    std::string saveDigest;
    bool operator==(const SessionSummary&) const = default;
};
// A summary of nothing yet: every count 0, no digest.
SessionSummary emptySessionSummary();
// "expect GAMES FREEZES DIGEST" for counts named "games" and "freezes": the form of the line
// that ends a recording, for messages.
std::string expectForm(const std::vector<std::string>& countNames);
// "expect COUNT... DIGEST", the line that ends a recording.
std::string summaryLine(const SessionSummary& summary);

// A recording's header: "session SEED START WIDTH HEIGHT" gives the seed of the random source,
// the Unix time the clocks started at and the frame's pixel size at launch; each "file NAME
// DATA" a file of the data folder as it was when the session started (DATA in base64, or "-"
// for a file that was not there).
struct SessionHeader {
    std::uint64_t seed = 0;
    std::int64_t startUnixSeconds = 0;
    int widthPixels = 0, heightPixels = 0;
};
struct SessionFile {
    std::string name;
    std::optional<std::string> bytes;  // none: the file was absent
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
    std::optional<SessionHeader> session;
    std::vector<SessionFile> files;
    // The recording's last line, and the line it stood on.
    std::optional<SessionSummary> expect;
    int expectLine = 0;
};

std::string base64Encode(const std::string& bytes);
std::optional<std::string> base64Decode(const std::string& text);

// Reads a whole script before anything runs, so a typo on the last line does not leave a run
// half done. On failure `error` is "FILE:LINE: expected ..." and the result is empty.
std::optional<Script> parseScript(const std::string& text, const std::string& fileName,
                                  std::string& error);
std::optional<Script> loadScript(const std::string& path, std::string& error);

// Limits on what a script may ask for, so that a damaged or hostile file is an error rather
// than gigabytes: its size and lines (hours of a recorded session stay well below), and the
// largest frame ("size" and the recording's header; each side, and the pixels in all).
inline constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
inline constexpr int kMaxScriptLines = 1000000;
inline constexpr int kMaxFrameSide = 8192;
inline constexpr long long kMaxFramePixels = 4096LL * 4096;

}  // namespace mk
