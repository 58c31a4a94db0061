// SPDX-License-Identifier: MIT
#include "engine/testing/SessionRecorder.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/AppSetup.h"
#include "engine/io/FileUtils.h"
#include "engine/testing/Harness.h"

namespace mk {

namespace {

// Turns live input into the lines of a replayable script, and handles the save files around a
// replay. After open() has written the header, each input method first writes the frames that have
// passed as a wait and then its own line, so the order of lines carries the timing. endInput()
// closes the input part, after which further input is dropped, and finish() adds the summary and
// closes the file. The free functions collect and restore the data folder's files, compute a
// digest and put the difference between two summaries into words.
std::string point(Vec2 p) {
    // Nine significant digits bring every float back exactly.
    char text[64];
    std::snprintf(text, sizeof text, "%.9g %.9g", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

}  // namespace

bool SessionRecorder::open(const std::string& path, const SessionHeader& header,
                           const std::vector<SessionFile>& files, const std::string& comment) {
    // Earlier contents of the file are discarded. Binary mode keeps each line end a single '\n' on
    // every platform.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_)
        return false;
    path_ = path;
    if (!comment.empty())
        line("# " + comment);
    line("session " + std::to_string(header.seed) + " " + std::to_string(header.startUnixSeconds) +
         " " + std::to_string(header.widthPixels) + " " + std::to_string(header.heightPixels));
    // An absent file is written as "-", which keeps it distinct from a file that exists but is
    // empty, whose encoding is empty.
    for (const SessionFile& f : files)
        line("file " + f.name + " " + (f.bytes ? base64Encode(*f.bytes) : std::string("-")));
    return !failed_;
}

// Does nothing while no file is open. failed_ stays set after the first failed write, so finish()
// reports a loss that happened anywhere in the session.
void SessionRecorder::line(const std::string& text) {
    if (!out_.is_open())
        return;
    out_ << text << '\n';
    // Flushing before the stream is tested brings a write error, such as a full disk, to light at
    // this line rather than at a later one.
    out_.flush();
    failed_ = failed_ || !out_;
}

void SessionRecorder::flushFrames() {
    // Inputs that arrive before the same frame get no wait between them, so a replay delivers them
    // before one frame too.
    if (pendingFrames_ == 0)
        return;
    // In seconds, as every script waits; a replay counts them back into the same whole frames.
    char text[64];
    // 17 significant digits bring the double back exactly. For 90 pending frames the line holds 90
    // * kFrameSeconds, and ScriptRunner::framesFor() divides that by its frame length and gets 90
    // again, provided the replay uses the same frame length.
    std::snprintf(text, sizeof text, "wait %.17g",
                  static_cast<double>(pendingFrames_) * Harness::kFrameSeconds);
    line(text);
    // The frames move from one counter to the other, so frames() gives the same sum before and
    // after.
    frames_ += pendingFrames_;
    pendingFrames_ = 0;
}

int SessionRecorder::fingerFor(int live, bool starting) {
    auto it = fingers_.find(live);
    if (it != fingers_.end())
        return it->second;
    if (!starting)
        return -1;
    // The lowest free number is taken. Live fingers 7 and 12 become 0 and 1; once 7 has gone up,
    // the next new finger gets 0.
    for (int slot = 0; slot <= 9; ++slot) {
        bool taken = false;
        for (const auto& [l, s] : fingers_) taken = taken || s == slot;
        if (!taken) {
            fingers_[live] = slot;
            return slot;
        }
    }
    return -1;
}

void SessionRecorder::touchDown(int finger, Vec2 p) {
    if (inputEnded_)
        return;
    // A finger that goes down again without having gone up replaces its earlier touch.
    const int f = fingerFor(finger, true);
    // An eleventh finger gets no number and no entry in fingers_, so its later moves and its lift
    // are skipped as well. Returning before flushFrames() leaves the frames pending for the next
    // line that is written.
    if (f < 0)
        return;
    flushFrames();
    line("down " + point(p) + " " + std::to_string(f));
}

void SessionRecorder::touchMove(int finger, Vec2 p) {
    // A finger whose touch was not recorded is ignored, so the script has no move without a down
    // before it.
    const int f = inputEnded_ ? -1 : fingerFor(finger, false);
    if (f < 0)
        return;
    flushFrames();
    line("move " + point(p) + " " + std::to_string(f));
}

void SessionRecorder::touchUp(int finger, Vec2 p) {
    const int f = inputEnded_ ? -1 : fingerFor(finger, false);
    if (f < 0)
        return;
    flushFrames();
    line("up " + point(p) + " " + std::to_string(f));
    // Frees the number for another finger, but only after the line that still uses it.
    fingers_.erase(finger);
}

void SessionRecorder::touchCancel(int finger) {
    const int f = inputEnded_ ? -1 : fingerFor(finger, false);
    if (f < 0)
        return;
    flushFrames();
    line("cancel " + std::to_string(f));
    fingers_.erase(finger);
}

void SessionRecorder::keyPress(KeyCode key) {
    // A key without a name cannot be expressed in a script, so it is left out and the pending
    // frames keep adding up.
    if (inputEnded_ || keyName(key).empty())
        return;
    flushFrames();
    line("press " + keyName(key));
}

void SessionRecorder::keyRelease(KeyCode key) {
    if (inputEnded_ || keyName(key).empty())
        return;
    flushFrames();
    line("release " + keyName(key));
}

void SessionRecorder::background() {
    if (inputEnded_)
        return;
    flushFrames();
    line("background");
    // Going to the background cancels every touch.
    fingers_.clear();
}

void SessionRecorder::foreground() {
    if (inputEnded_)
        return;
    flushFrames();
    line("foreground");
}

void SessionRecorder::resize(int widthPixels, int heightPixels) {
    if (inputEnded_)
        return;
    flushFrames();
    line("size " + std::to_string(widthPixels) + " " + std::to_string(heightPixels));
}

void SessionRecorder::record(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::TouchDown:
            touchDown(e.finger, e.location);
            break;
        case Kind::TouchMove:
            touchMove(e.finger, e.location);
            break;
        case Kind::TouchUp:
            touchUp(e.finger, e.location);
            break;
        case Kind::TouchCancel:
            touchCancel(e.finger);
            break;
        case Kind::KeyPress:
            keyPress(e.key);
            break;
        case Kind::KeyRelease:
            keyRelease(e.key);
            break;
        case Kind::Background:
            background();
            break;
        case Kind::Foreground:
            foreground();
            break;
        case Kind::Resize:
            resize(e.widthPixels, e.heightPixels);
            break;
    }
}

// The flush writes the frames after the last input, so a replay runs as long as the recording did.
// Only the first call counts: finish() calls this with false, which does not disturb an earlier
// call that wrote "quit".
void SessionRecorder::endInput(bool appEnds) {
    if (inputEnded_)
        return;
    flushFrames();
    if (appEnds)
        line("quit");
    inputEnded_ = true;
}

// Works once per open file; a second call finds the stream closed and returns false.
bool SessionRecorder::finish(const SessionSummary& summary) {
    if (!out_.is_open())
        return false;
    endInput(false);
    line(summaryLine(summary));
    out_.close();
    return !failed_;
}

// Gives one entry per name, in the order of the names. An entry whose file could not be opened
// keeps bytes unset, which restoreSessionFiles() takes as "this file must not exist"; an empty
// file gives an empty string instead.
std::vector<SessionFile> captureSessionFiles(const std::vector<std::string>& names) {
    std::vector<SessionFile> files;
    const std::string dir = FileUtils::getInstance().getWritablePath();
    for (const std::string& name : names) {
        SessionFile f;
        f.name = name;
        std::ifstream in(dir + name, std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            f.bytes = bytes.str();
        }
        files.push_back(std::move(f));
    }
    return files;
}

// Works through the files in order and stops at the first failure, so files before it are already
// restored when this returns false.
bool restoreSessionFiles(const std::vector<SessionFile>& files, std::string& error) {
    const std::string dir = FileUtils::getInstance().getWritablePath();
    for (const SessionFile& f : files) {
        const std::string path = dir + f.name;
        std::error_code ec;
        // A replay into a folder that holds a save of its own must not lose it: it is kept
        // beside, under a time-stamped name, unless it is the very file the replay starts from.
        if (std::filesystem::is_regular_file(path, ec)) {
            std::ifstream in(path, std::ios::binary);
            const std::string had{std::istreambuf_iterator<char>(in), {}};
            if (!f.bytes || had != *f.bytes) {
                const std::time_t now = std::time(nullptr);
                std::tm utc{};
                gmtime_r(&now, &utc);
                char stamp[32];
                std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
                std::string kept = path + ".before-replay-" + stamp;
                // Two replays within the same second would get the same stamp, so "-1", "-2" and
                // so on are tried until a name is free.
                for (int n = 1; std::filesystem::exists(kept, ec); ++n)
                    kept = path + ".before-replay-" + stamp + "-" + std::to_string(n);
                // Moving the file comes before anything is written to its path. If the move fails,
                // the function returns with the player's own file still in place.
                std::filesystem::rename(path, kept, ec);
                if (ec) {
                    error =
                        "cannot keep '" + path + "' before the replay replaces it: " + ec.message();
                    return false;
                }
                std::fprintf(stderr,
                             "%s: the replay starts from the recording's %s; the one "
                             "that was in %s is kept as %s\n",
                             appSetup().program.c_str(), f.name.c_str(), dir.c_str(), kept.c_str());
            }
        }
        // remove() returns false for a file that is already gone, without setting an error. The
        // error code is tested instead, so an absent file, or one just moved aside, counts as
        // success.
        if (f.bytes ? !FileUtils::writeFileAtomically(path, *f.bytes)
                    : (std::filesystem::remove(path, ec), ec.value() != 0)) {
            error = "cannot put '" + path + "' back as the recording found it";
            return false;
        }
    }
    return true;
}

std::string replayMismatch(const SessionSummary& recorded, const SessionSummary& replayed) {
    if (recorded == replayed)
        return "";
    auto said = [](const SessionSummary& s) {
        const std::vector<std::string>& names = appSetup().sessionCounts;
        std::string text;
        // Counts are paired with names by position, and a missing count reads as 0: names "coins"
        // and "lives" with the single count 3 give "3 coins, 0 lives".
        for (std::size_t i = 0; i < names.size(); ++i)
            text += (i ? ", " : "") + std::to_string(i < s.counts.size() ? s.counts[i] : 0) + " " +
                    names[i];
        return text + (text.empty() ? "" : " and ") + "a save file of digest " + s.saveDigest;
    };
    return "the replay ended with " + said(replayed) + "; the recording ended with " +
           said(recorded);
}

std::string digestOf(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ULL;
    // The bytes are taken as unsigned, so values from 0x80 up are not sign-extended and the digest
    // does not depend on the platform's char. The multiplication wraps at 64 bits, as the
    // algorithm expects.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    // Sixteen digits and the terminator. Leading zeros are kept, so every digest has the same
    // length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace mk
