// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/SessionRecording.h"

#include <cstdio>
#include <ctime>

#include "engine/core/PlatformInput.h"
#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"

namespace mk::sdl {

// Records one run's input into a script file and, on a replay, compares the closing summary with
// the recorded one. Once begin succeeds, the input observer passes each event to the recorder and
// frameDone passes on the frame ends; endInput stops the events and finish hands over the summary.
// Without an open recording these later calls do nothing. The observer holds a pointer to this
// object, so the destructor removes it if the recorder is still open.
SessionRecording::~SessionRecording() {
    if (recorder_.isOpen())
        input::setObserver(nullptr);
}

bool SessionRecording::begin(const std::string& path, const SessionHeader& header,
                             const std::string& program) {
    const std::vector<SessionFile> files = captureSessionFiles(services_.files);
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    const std::string comment = "a session of " + program + " recorded " + when +
                                "; replay it with " + program +
                                " --script FILE (add --headless to run it without a window)";
    if (!recorder_.open(path, header, files, comment)) {
        std::fprintf(stderr, "%s: cannot write the recording '%s'\n", program.c_str(),
                     path.c_str());
        return false;
    }
    // Installed only once the file is open, so a failed begin leaves the current observer in
    // place.
    input::setObserver([this](const InputEvent& e) { recorder_.record(e); });
    return true;
}

void SessionRecording::frameDone() {
    if (recorder_.isOpen())
        recorder_.frameDone();
}

void SessionRecording::endInput(bool appEnds) {
    if (!recorder_.isOpen())
        return;
    input::setObserver(nullptr);
    recorder_.endInput(appEnds);
}

bool SessionRecording::finish() {
    if (!recorder_.isOpen())
        return true;
    input::setObserver(nullptr);
    const std::string path = recorder_.path();
    const bool ok =
        recorder_.finish(services_.summarize ? services_.summarize() : emptySessionSummary());
    std::fprintf(stderr,
                 ok ? "recording saved to %s\n" : "the recording %s could not be completed\n",
                 path.c_str());
    return ok;
}

void SessionRecording::expect(const Script& script) {
    if (!script.expect)
        return;
    expected_ = script.expect;
    expectedWhere_ = script.file + ":" + std::to_string(script.expectLine);
}

bool SessionRecording::check() {
    if (!expected_)
        return true;
    const SessionSummary recorded = *expected_;
    // Cleared before comparing, so a second check finds nothing expected and returns true.
    expected_.reset();
    const std::string mismatch = replayMismatch(
        recorded, services_.summarize ? services_.summarize() : emptySessionSummary());
    if (mismatch.empty())
        return true;
    std::fprintf(stderr, "%s: %s\n", expectedWhere_.c_str(), mismatch.c_str());
    return false;
}

std::uint64_t systemSeed() {
    auto& device = seams().seedDevice;
    // One draw is shifted into the upper 32 bits and the other XORed in below: a shifted 1 and a
    // plain 2 give 0x100000002.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::string timeStampedRecordingPath() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    // The name resolves to whole seconds, so two calls within the same second return the same
    // path.
    std::strftime(name, sizeof name, "recording-%Y-%m-%d-%H%M%S.script", &local);
    return FileUtils::getInstance().getWritablePath() + name;
}

}  // namespace mk::sdl
