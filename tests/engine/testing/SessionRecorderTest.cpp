// SPDX-License-Identifier: MIT
#include "engine/testing/SessionRecorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/base/AppSetup.h"
#include "engine/core/PlatformInput.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"

using namespace mk;
namespace fs = std::filesystem;

namespace {

// Live input is recorded to a script file here, played back and compared; the digest and the
// summary that close a recording are checked as well. The long test feeds random events to a
// recorder while building its own list of what a replay must deliver, then loads the file, runs it
// through a harness and compares both lists. The recorder has to be opened first, told of each
// finished frame, and told that input has ended before it is finished. The input observer and the
// app setup outlive a test, so the tests that set them also reset them.
struct Seen {
    std::uint64_t frame;
    InputEvent event;
};

// Coordinates are compared with == on purpose, as they must survive the text form to the last bit.
// Fields that a kind does not use are compared too, so both sides must leave them at their
// defaults.
bool sameEvent(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.finger == b.finger && a.location.x == b.location.x &&
           a.location.y == b.location.y && a.key == b.key && a.widthPixels == b.widthPixels &&
           a.heightPixels == b.heightPixels;
}

// Random input of several fingers (with the large ids a window gives them), keys, trips to the
// background and resizes, recorded at random frames with one very long pause, comes back from
// the script at the same frames with the same coordinates to the last bit. The script's
// fingers are the lowest free numbers, kept for as long as each touch lasts.
TEST(SessionRecorder, EveryInputComesBackAtItsFrame) {
    const fs::path path = fs::temp_directory_path() / ("mk-recorder-" + std::to_string(getpid()));
    // A fixed seed repeats the same sequence, so a failing input number can be looked into again.
    std::mt19937 rng(20261224);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    std::vector<Seen> recorded;  // as the replay must see them: script fingers
    std::map<int, int> slotOf;   // live finger -> script finger
    // Frames reported to the recorder so far, to be matched with the harness's own count during
    // the replay.
    std::uint64_t frame = 0;
    int width = 576;
    SessionRecorder recorder;
    ASSERT_TRUE(recorder.open(path.string(), {7, 1700000000, 576, 1024}, {}, "test"));
    for (int i = 0; i < 400; ++i) {
        // At least a quarter of the gaps are 0, so several inputs share a frame and their order
        // counts. The 50000 frames at input 200 make a wait of about 1111.11 s, where a rounding
        // error could cost or add a frame.
        const std::uint64_t gap =
            i == 200 ? 50000 : static_cast<std::uint64_t>(pick(4) == 0 ? 0 : pick(30));
        for (std::uint64_t k = 0; k < gap; ++k) recorder.frameDone();
        frame += gap;
        InputEvent e;
        const int live[] = {0, 57, 1000, 3};
        const int finger = live[pick(4)];
        const bool down = slotOf.count(finger) > 0;
        // Any touch kind drawn for a finger that is not down becomes a TouchDown, so a touch never
        // moves or ends before it began and slotOf has an entry whenever one is looked up.
        switch (pick(8)) {
            case 0:
            case 1:
                e.kind = down ? InputEvent::Kind::TouchMove : InputEvent::Kind::TouchDown;
                break;
            case 2:
                e.kind = down ? InputEvent::Kind::TouchUp : InputEvent::Kind::TouchDown;
                break;
            case 3:
                e.kind = down ? InputEvent::Kind::TouchCancel : InputEvent::Kind::TouchDown;
                break;
            case 4:
                e.kind = InputEvent::Kind::KeyPress;
                break;
            case 5:
                e.kind = InputEvent::Kind::KeyRelease;
                break;
            case 6:
                // Background and Foreground are drawn only while no finger is down; otherwise the
                // case falls back to a touch event.
                e.kind = slotOf.empty() ? (pick(2) ? InputEvent::Kind::Background
                                                   : InputEvent::Kind::Foreground)
                                        : InputEvent::Kind::TouchMove;
                if (!down && e.kind == InputEvent::Kind::TouchMove)
                    e.kind = InputEvent::Kind::TouchDown;
                break;
            default:
                e.kind = InputEvent::Kind::Resize;
                break;
        }
        // A cancel gets no location, since the script's cancel line has room for a finger alone.
        // The comparisons below lean on the order of the enum: touch kinds first, with TouchCancel
        // after TouchUp.
        e.finger = finger;
        if (e.kind <= InputEvent::Kind::TouchUp)
            e.location = Vec2(uniform(-10, 600), uniform(-10, 1030));
        if (e.kind == InputEvent::Kind::KeyPress || e.kind == InputEvent::Kind::KeyRelease)
            e.key = static_cast<KeyCode>(1 + pick(static_cast<int>(KeyCode::F12)));
        if (e.kind == InputEvent::Kind::Resize) {
            // Flipping between 576 and 720 makes each resize a real change; the first one gives
            // 720.
            width = width == 576 ? 720 : 576;
            e.widthPixels = width;
            e.heightPixels = 1024;
        }
        recorder.record(e);

        InputEvent expected = e;
        if (e.kind <= InputEvent::Kind::TouchCancel) {
            if (e.kind == InputEvent::Kind::TouchDown) {
                // Finds the lowest slot no live finger holds. With slots 0 and 2 in use, 0 is
                // taken, 1 is not, and the break leaves slot at 1 before the loop can raise it.
                int slot = 0;
                for (bool taken = true; taken; ++slot) {
                    taken = false;
                    for (const auto& [l, s] : slotOf) taken = taken || s == slot;
                    if (!taken)
                        break;
                }
                slotOf[finger] = slot;
            }
            // Looked up before the erase below, because the event that ends a touch still carries
            // its slot; after that the slot is free for the next finger.
            expected.finger = slotOf[finger];
            if (e.kind == InputEvent::Kind::TouchUp || e.kind == InputEvent::Kind::TouchCancel)
                slotOf.erase(finger);
        } else {
            // The event was given a random finger above, but the script's key, resize and
            // background lines hold none, so it comes back as 0.
            expected.finger = 0;
        }
        recorded.push_back({frame, expected});
    }
    // Frames after the last input must be written too, or the replay would end 17 frames short of
    // the count checked below.
    for (int k = 0; k < 17; ++k) recorder.frameDone();
    frame += 17;
    recorder.endInput(false);
    ASSERT_TRUE(recorder.finish({{1, 2}, "abc"}));

    std::string error;
    auto script = loadScript(path.string(), error);
    // Removed before the check, so that a failed load leaves no file behind.
    fs::remove(path);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->expect, (SessionSummary{{1, 2}, "abc"}));
    std::vector<Seen> seen;
    {
        Harness harness;
        input::setObserver([&](const InputEvent& e) { seen.push_back({harness.frames(), e}); });
        ScriptRunner runner(std::move(*script), harness, {}, Harness::kFrameSeconds);
        while (runner.beforeFrame()) harness.step();
        // The observer holds references to seen and harness, so it is taken away before the
        // harness goes.
        input::setObserver(nullptr);
        EXPECT_EQ(harness.frames(), frame);
    }
    // Fatal on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(seen.size(), recorded.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, recorded[i].frame) << "input " << i;
        EXPECT_TRUE(sameEvent(seen[i].event, recorded[i].event)) << "input " << i;
    }
}

// Fixed values pin the algorithm, as digests written into recordings are compared with ones worked
// out later. Two texts that differ in a single byte always differ in digest: both steps of FNV-1a,
// the xor and the multiplication by an odd number, can be undone.
TEST(SessionRecorder, TheDigestTellsBytesApart) {
    EXPECT_EQ(digestOf(""), "cbf29ce484222325");  // FNV-1a's offset basis
    EXPECT_EQ(digestOf("a"), "af63dc4c8601ec8c");
    EXPECT_NE(digestOf("<integer>1</integer>"), digestOf("<integer>2</integer>"));
}

}  // namespace

// The counts of a recording's last line are the app's: it names them, and the line, its parse
// and the mismatch message follow those names.
TEST(SessionRecorder, TheAppNamesTheCountsItsReplaysCompare) {
    const AppSetup saved = appSetup();
    AppSetup setup = saved;
    // The names also set how many counts a line has: with three of them "expect 4 1 0 d1" parses
    // and "expect 4 1 d1" is one short. The usage text shows them in capitals.
    setup.sessionCounts = {"rounds", "wins", "draws"};
    setAppSetup(setup);
    EXPECT_EQ(summaryLine({{4, 1, 0}, "d1"}), "expect 4 1 0 d1");
    std::string error;
    auto script = parseScript("expect 4 1 0 d1\n", "s.txt", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->expect, (SessionSummary{{4, 1, 0}, "d1"}));
    EXPECT_FALSE(parseScript("expect 4 1 d1\n", "s.txt", error));
    EXPECT_NE(error.find("expect ROUNDS WINS DRAWS DIGEST"), std::string::npos) << error;
    // The recording comes first in the arguments and the replay second, while the message tells of
    // the replay first. Equal summaries give an empty string.
    EXPECT_EQ(replayMismatch({{4, 1, 0}, "d1"}, {{4, 2, 0}, "d2"}),
              "the replay ended with 4 rounds, 2 wins, 0 draws and a save file of digest d2; "
              "the recording ended with 4 rounds, 1 wins, 0 draws and a save file of digest d1");
    EXPECT_EQ(replayMismatch({{4, 1, 0}, "d1"}, {{4, 1, 0}, "d1"}), "");
    // The setup is shared by the whole process, and other tests expect the counts under their
    // earlier names.
    setAppSetup(saved);
}
