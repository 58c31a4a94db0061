// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/KeyCode.h"
#include "engine/core/PlatformInput.h"
#include "engine/testing/Script.h"

namespace mk {

// Writes a session as a script that replays it: a header with the seed, the start time, the
// frame size and the data folder's files as they were, then every input at the frame it reached
// the engine, and at the end the summary a replay must arrive at. Lines are flushed as they are
// written, so a session that crashes still leaves the script up to the crash.
//
// The caller reports input before the frame it belongs to and calls frameDone() after every
// frame; a replay delivers the same input before the same frame.
class SessionRecorder {
public:
    // Starts the file; false when it cannot be written.
    bool open(const std::string& path, const SessionHeader& header,
              const std::vector<SessionFile>& files, const std::string& comment);
    bool isOpen() const { return out_.is_open(); }
    const std::string& path() const { return path_; }

    // Input in design points. Fingers are written as the script's fingers 0 to 9, each live
    // finger keeping its number while it touches.
    void touchDown(int finger, Vec2 p);
    void touchMove(int finger, Vec2 p);
    void touchUp(int finger, Vec2 p);
    void touchCancel(int finger);
    void keyPress(KeyCode key);
    void keyRelease(KeyCode key);
    void background();
    void foreground();
    void resize(int widthPixels, int heightPixels);
    // Any of the above, as the platform input reports it.
    void record(const InputEvent& event);

    void frameDone() { ++pendingFrames_; }
    std::uint64_t frames() const { return frames_ + pendingFrames_; }

    // Ends the input: the frames since the last input, then "quit" when the app ends with the
    // recording (a replay then compares after the app has ended, as here).
    void endInput(bool appEnds);
    // The last line; closes the file. False when the file could not be written whole.
    bool finish(const SessionSummary& summary);

private:
    void line(const std::string& text);
    void flushFrames();
    // The script finger of a live finger; -1 when all ten are held or it is not down.
    int fingerFor(int live, bool starting);

    std::ofstream out_;
    std::string path_;
    std::uint64_t frames_ = 0, pendingFrames_ = 0;
    std::map<int, int> fingers_;  // live finger -> script finger
    bool inputEnded_ = false;
    bool failed_ = false;
};

// The data folder's files of these names as they are now (absent ones as absent).
std::vector<SessionFile> captureSessionFiles(const std::vector<std::string>& names);
// Puts them back as a recording found them: written whole, or removed where they were absent.
// False with the reason in `error` when one cannot be.
bool restoreSessionFiles(const std::vector<SessionFile>& files, std::string& error);
// "" when a replay ended as its recording did; otherwise what differs, as one line.
std::string replayMismatch(const SessionSummary& recorded, const SessionSummary& replayed);

// A 64-bit FNV-1a digest of the bytes in hexadecimal: enough to tell two save files apart.
std::string digestOf(const std::string& bytes);

}  // namespace mk
