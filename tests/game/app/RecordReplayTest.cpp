// SPDX-License-Identifier: MIT
// Sessions recorded and replayed by the built program: a headless session of random input, and
// a window session under a virtual display, each replayed headless.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/backend/sdl/PngDecoder.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "tests/support/ReadFile.h"
#include "tests/support/UnderNode.h"

namespace fs = std::filesystem;

namespace {

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class RecordReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mk-record-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The program in dir with these arguments; its messages go to err.txt.
    int game(const std::string& args, const std::string& env = "SDL_AUDIODRIVER=dummy") {
        return shell("cd '" + dir.string() + "' && " + env + " '" MK_GAME_EXE "' " + args +
                     " >out.txt 2>err.txt");
    }
    std::string err() const { return readFile(dir / "err.txt"); }

    fs::path dir;
};

// A random session on a save that plays the 1/2 mode, so freezes, results and announcements
// come often: the random fingers, keys, trips to the background and resizes are recorded, and
// the replay from an emptied data folder (the recording brings the save it started from)
// writes the same trace and the same save file, byte for byte.
TEST_F(RecordReplayTest, ARandomSessionReplaysByteForByte) {
    MK_SKIP_UNDER_NODE(
        "the random session comes from this standard library's distributions; node's draws "
        "another, which shows no freeze (still to look into)");
    ASSERT_EQ(game("--headless --data-dir data --script /dev/null"), 0) << err();
    {
        mk::ValueMap save = mk::plistFromString(readFile(dir / "data/Data_Mode.plist"));
        save[SaveStore::recordName(savekey::kSettingsRecord)].asValueMap()[savekey::kGameMode] = 1;
        save[SaveStore::recordName(catalog::recordIndex(1))].asValueMap()[savekey::kUnlocked] = 1;
        std::ofstream(dir / "data/Data_Mode.plist", std::ios::binary) << mk::plistToString(save);
    }

    std::mt19937 rng(424242);
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::ostringstream s;
    // Through the login bonus into play, then random input, mostly on the lever.
    s << "wait 5\ntap 288 433\nwait 2\ntap 288 440\nwait 3\n";
    for (int i = 0; i < 300; ++i) {
        switch (number(0, 12)) {
            case 0:
            case 1:
            case 2:
            case 3:
                s << "down " << number(200, 376) << " " << number(380, 620) << "\nwait 0."
                  << number(1, 99) << "\nup 288 500\n";
                break;
            case 4:
            case 5:
                s << "tap " << number(0, 576) << " " << number(0, 1024) << "\n";
                break;
            case 6:
                s << "down 100 500 1\ndown 400 500 2\nmove 120 520 1\nwait 0.1\nup 400 500 2\n"
                     "move 130 530 1\ncancel 1\n";
                break;
            case 7:
                s << "swipe 288 920 288 600 0.3\n";
                break;
            case 8:
                s << (number(0, 1) ? "key back\n" : "press space\nwait 0.5\nrelease space\n");
                break;
            case 9:
                s << "background\nwait 0.5\nforeground\n";
                break;
            case 10:
                s << "size " << (number(0, 1) ? "576 1024" : "540 1170") << "\n";
                break;
            default:
                // The way on after a freeze: the result's way back, then the title's start.
                s << "tap 288 300\nwait 2\ntap 288 440\n";
                break;
        }
        s << "wait " << number(0, 3) << "." << number(0, 9) << "\n";
    }
    s << "quit\n";
    std::ofstream(dir / "random.txt") << s.str();

    ASSERT_EQ(game("--headless --seed 99 --data-dir data --script random.txt --record rec.script "
                   "--trace first.jsonl"),
              0)
        << err();
    const std::string recording = readFile(dir / "rec.script");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(recording, m, std::regex("\nexpect (\\d+) (\\d+) (\\w+)\n$")));
    EXPECT_GT(std::stoi(m[2]), 3) << "too few freezes for the session to show anything";
    const std::string firstSave = readFile(dir / "data/Data_Mode.plist");

    fs::remove_all(dir / "data");
    ASSERT_EQ(game("--headless --data-dir data --script rec.script --trace second.jsonl"), 0)
        << err();
    EXPECT_TRUE(readFile(dir / "first.jsonl") == readFile(dir / "second.jsonl"));
    EXPECT_TRUE(readFile(dir / "data/Data_Mode.plist") == firstSave);

    // A recording whose end does not match is an error.
    std::ofstream(dir / "tampered.script")
        << std::regex_replace(recording, std::regex("\nexpect (\\d+) "), "\nexpect 1$1 ");
    EXPECT_EQ(game("--headless --data-dir other --script tampered.script"), 1);
    EXPECT_NE(err().find("the replay ended with " + m[1].str() + " games"), std::string::npos)
        << err();
}

// Without --data-dir a replay runs in a scratch folder and leaves the player's save alone.
TEST_F(RecordReplayTest, AReplayNeverTouchesThePlayersOwnSave) {
    ASSERT_EQ(game("--headless --data-dir data --script /dev/null --record rec.script"), 0)
        << err();
    fs::create_directories(dir / "home/movrik-kota");
    std::ofstream(dir / "home/movrik-kota/Data_Mode.plist") << "the player's own";
    ASSERT_EQ(game("--headless --script rec.script", "XDG_DATA_HOME=home SDL_AUDIODRIVER=dummy"), 0)
        << err();
    EXPECT_EQ(readFile(dir / "home/movrik-kota/Data_Mode.plist"), "the player's own");
    EXPECT_NE(err().find("scratch data folder"), std::string::npos);
}

// Windows on a virtual display, driven by a virtual mouse and keyboard.
class WindowRecordTest : public RecordReplayTest {
protected:
    void SetUp() override {
        MK_SKIP_UNDER_NODE("opens windows");
        RecordReplayTest::SetUp();
        if (shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        // The server picks a free display and names it once it listens: a number of our own
        // choosing can meet another test's server on a busy machine.
        ASSERT_EQ(shell("cd '" + dir.string() +
                        "' && (Xvfb -displayfd 3 -screen 0 800x1200x24 -nolisten tcp "
                        "3>xvfb.display >xvfb.txt 2>&1 & echo $! >xvfb.pid)"),
                  0);
        xvfb = std::to_string(std::stoi(readFile(dir / "xvfb.pid")));
        std::string named;
        for (int i = 0; i < 600; ++i) {
            named = readFile(dir / "xvfb.display");
            if (named.find('\n') != std::string::npos ||
                shell("kill -0 " + xvfb + " 2>/dev/null") != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(named.find('\n'), std::string::npos)
            << "Xvfb named no display: " << readFile(dir / "xvfb.txt");
        display = "DISPLAY=:" + named.substr(0, named.find('\n'));
    }
    void TearDown() override {
        if (!xvfb.empty())
            shell("kill " + xvfb);
        RecordReplayTest::TearDown();
    }

    // Starts the game in a 288 x 512 window, runs the xdotool lines (with $W the window) and
    // closes the window the way a desktop does. The game's messages go to err.txt.
    int playInWindow(const std::string& args, const std::string& lines) {
        if (shell("cd '" + dir.string() + "' && (" + display +
                  " env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy '" MK_GAME_EXE
                  "' --data-dir data --size 288x512 " +
                  args + " >out.txt 2>err.txt & echo $! >game.pid)") != 0)
            return -1;
        const std::string game = std::to_string(std::stoi(readFile(dir / "game.pid")));
        std::ofstream(dir / "session.sh")
            << "export " << display << "\n"
            << "W=$(xdotool search --sync --name 'Movrik KOTA' | head -1)\nsleep 5\n"
            << lines;
        const int driven = shell("cd '" + dir.string() + "' && timeout 90 sh -e session.sh");
        shell("kill -TERM " + game);
        for (int i = 0; i < 100 && shell("kill -0 " + game + " 2>/dev/null") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return driven;
    }

    std::string display, xvfb;
};

// Design points (x, y up) to the 288 x 512 window's pixels: half, and y from the top. Through
// the login bonus, into play, the lever held by the mouse and by Space.
const char* const kPlay =
    "xdotool mousemove --window $W 144 296 click 1 && sleep 2\n"
    "xdotool mousemove --window $W 144 292 click 1 && sleep 3\n"
    "xdotool mousemove --window $W 144 220 mousedown 1 && sleep 2\n"
    "xdotool mousemove --window $W 150 230 mouseup 1 && sleep 1\n"
    "xdotool windowfocus $W keydown space && sleep 1\n"
    "xdotool keyup space && sleep 1\n";

// --record, then the window is closed: the recording ends with the app, and replays headless
// to the same end and the same save file.
TEST_F(WindowRecordTest, AWindowSessionReplaysHeadless) {
    ASSERT_EQ(playInWindow("--record win.script", kPlay), 0) << err();
    const std::string recording = readFile(dir / "win.script");
    ASSERT_NE(recording.find("\nquit\nexpect "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\ndown 288 "), std::string::npos) << "the clicks were recorded";
    const std::string windowSave = readFile(dir / "data/Data_Mode.plist");
    ASSERT_EQ(game("--headless --data-dir replay --script win.script"), 0) << err();
    EXPECT_TRUE(readFile(dir / "replay/Data_Mode.plist") == windowSave);
}

// F9 starts a recording (the game starts afresh) and F9 stops it while the game goes on: the
// recording lands in the data folder and its replay compares where it stopped.
TEST_F(WindowRecordTest, F9StartsAndStopsARecordingInTheDataFolder) {
    ASSERT_EQ(playInWindow("", std::string("xdotool windowfocus $W key F9 && sleep 3\n"
                                           "W=$(xdotool search --sync --name '(recording)' | "
                                           "head -1)\nsleep 4\n") +
                                   kPlay + "xdotool windowfocus $W key F9 && sleep 1\n"),
              0)
        << err();
    std::vector<fs::path> recordings;
    for (const auto& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename().string().rfind("recording-", 0) == 0)
            recordings.push_back(e.path());
    ASSERT_EQ(recordings.size(), 1u) << err();
    const std::string recording = readFile(recordings[0]);
    EXPECT_EQ(recording.find("\nquit\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\npress space\n"), std::string::npos) << recording;
    EXPECT_NE(err().find("recording saved to " + recordings[0].string()), std::string::npos);
    EXPECT_EQ(game("--headless --script '" + recordings[0].string() + "'"), 0) << err();
}

// Mean difference per channel of two pictures of one size (255 when the sizes differ).
double meanDifference(const fs::path& a, const fs::path& b) {
    mk::Image one, two;
    std::string problem;
    if (!mk::sdl::decodePng(readFile(a), one, problem) ||
        !mk::sdl::decodePng(readFile(b), two, problem) || one.width != two.width ||
        one.height != two.height)
        return 255;
    double sum = 0;
    for (std::size_t i = 0; i < one.rgba.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(one.rgba[i] - two.rgba[i]);
    return sum / (one.rgba.size() / 4 * 3);
}

// A window that shows a still screen presents no new frames, yet one resized or unmapped and
// mapped again (its pixels lost) is drawn again: what it shows then is the game screen, as a
// headless shot of the same size has it.
TEST_F(WindowRecordTest, AStillWindowIsDrawnAgainWhenResizedOrUncovered) {
    if (shell("command -v import >/dev/null") != 0)
        GTEST_SKIP() << "needs ImageMagick's import";
    // A script takes the window to the game screen in game time, however slow the machine
    // is, and says when it is there; then the player's window stands still.
    std::ofstream(dir / "shot.txt") << "wait 5\ntap 288 433\nwait 2\ntap 288 440\nwait 4\n"
                                       "shot headless.png\nquit\n";
    ASSERT_EQ(game("--headless --data-dir other --size 360x640 --script shot.txt"), 0) << err();
    // The window is shot until it shows the headless picture, for a few seconds: a loaded
    // machine may take a while to draw it again, but a window that is never drawn again
    // stays black (the screen presents nothing by itself) and fails below.
    std::ofstream(dir / "close.py")
        << "import sys\nfrom PIL import Image, ImageChops, ImageStat\n"
           "a, b = (Image.open(f).convert('RGB') for f in sys.argv[1:3])\n"
           "sys.exit(a.size != b.size or\n"
           "         sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3 >= 6)\n";
    const std::string shoot = "for i in $(seq 16); do import -window $W $F; '" MK_PYTHON
                              "' close.py $F headless.png && "
                              "break; "
                              "sleep 0.5; done\n";
    std::ofstream(dir / "drive.txt") << "wait 5\ntap 288 433\nwait 2\ntap 288 440\nwait 4\n"
                                        "shot ready.png\n";
    ASSERT_EQ(playInWindow("--script drive.txt",
                           "for i in $(seq 300); do [ -e ready.png ] && break; sleep 0.2; done\n"
                           "sleep 1\n"
                           "xdotool windowsize $W 360 640 && sleep 1\n"
                           "F=resized.png\n" +
                               shoot +
                               "xdotool windowunmap $W && sleep 1 && xdotool windowmap $W && "
                               "sleep 1\n"
                               "F=mapped.png\n" +
                               shoot),
              0)
        << err();
    for (const char* shown : {"resized.png", "mapped.png"})
        EXPECT_LT(meanDifference(dir / shown, dir / "headless.png"), 6.0) << shown;
}

}  // namespace
