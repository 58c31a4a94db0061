// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/Script.h"
#include "engine/testing/SessionRecorder.h"

namespace mk::sdl {

// What a desktop run needs of the app to record a session and check a replay.
struct SessionServices {
    // Files of the data folder a session starts from (the save file).
    std::vector<std::string> files;
    // How the session stands now: the app's counts and the save file's digest. Null: no
    // recording.
    std::function<SessionSummary()> summarize;
};

// The recording and the replay check of one desktop run, shared by the headless and the window
// run. A recording starts at launch (with the seed, start time and frame size the run uses),
// takes every input from the engine's platform input, and ends with the summary; a replay of a
// recording compares its own summary with the recording's last line.
class SessionRecording {
public:
    explicit SessionRecording(SessionServices services) : services_(std::move(services)) {}
    ~SessionRecording();

    bool canRecord() const { return static_cast<bool>(services_.summarize); }

    // Opens `path` with the header and the data folder's files as they are now, and starts
    // taking the input. False (with a message printed) when the file cannot be written.
    bool begin(const std::string& path, const SessionHeader& header, const std::string& program);
    bool recording() const { return recorder_.isOpen(); }
    const std::string& path() const { return recorder_.path(); }
    void frameDone();
    // The input ends; `appEnds` when the app ends with the recording (the replay then also
    // compares after the app has ended).
    void endInput(bool appEnds);
    // The summary line, as the session stands now; the file is complete.
    bool finish();

    // A replay: the recording's last line to compare with at its end.
    void expect(const Script& script);
    bool expecting() const { return expected_.has_value(); }
    // Compares once; false (with the difference printed) on a mismatch.
    bool check();

private:
    SessionServices services_;
    SessionRecorder recorder_;
    std::optional<SessionSummary> expected_;
    std::string expectedWhere_;
};

// A seed for a recorded run: two draws of the system's seeding device.
std::uint64_t systemSeed();

// The recording's name in the data folder: recording-YYYY-MM-DD-HHMMSS.script, local time.
std::string timeStampedRecordingPath();

}  // namespace mk::sdl
