// SPDX-License-Identifier: MIT
// The built program in script mode, end to end: exit codes, messages, shots, dumps, traces.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "tests/support/ReadFile.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

class ScriptModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mk-script-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game in dir_ with a script and extra arguments.
    RunResult run(const std::string& script, const std::string& args = "--headless") {
        std::ofstream(dir_ / "s.txt") << script;
        std::string cmd = "cd '" + dir_.string() + "' && SDL_AUDIODRIVER=dummy '" MK_GAME_EXE "' " +
                          args + " --script s.txt --data-dir data >out.txt 2>err.txt";
        RunResult r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readFile(dir_ / "out.txt");
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    const nlohmann::json* findNode(const nlohmann::json& node, const char* name) {
        if (node.contains("name") && node["name"] == name)
            return &node;
        for (const auto& child : node["children"])
            if (auto* found = findNode(child, name))
                return found;
        return nullptr;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(ScriptModeTest, TapsTheDemoButtonAndRecordsShotDumpAndTrace) {
    RunResult r =
        run("# tap the button, look while the flash fades\n"
            "wait 0.2\n"
            "shot before.png\n"
            "tapnode demoButton\n"
            "wait 0.1\n"
            "shot shots/after.png\n"
            "dump tree.json\n"
            "quit\n",
            "--headless --demo --seed 5 --trace trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;

    mk::sdl::installMediaServices();
    mk::Image before, after;
    ASSERT_TRUE(mk::decodeImageFile(readFile(dir_ / "before.png"), "before.png", before));
    ASSERT_TRUE(mk::decodeImageFile(readFile(dir_ / "shots/after.png"), "after.png", after));
    EXPECT_EQ(before.width, 576);
    EXPECT_EQ(before.height, 1024);
    EXPECT_EQ(after.width, 576);
    // The tap fired a white flash that is still fading: no pixel is darker, most are
    // clearly brighter, and the frame is opaque.
    int brighter = 0, darker = 0, samples = 0;
    for (int y = 32; y < 1024; y += 64)
        for (int x = 16; x < 576; x += 64) {
            const auto* b = before.pixel(x, y);
            const auto* a = after.pixel(x, y);
            EXPECT_EQ(a[3], 255);
            ++samples;
            int gain = (a[0] + a[1] + a[2]) - (b[0] + b[1] + b[2]);
            if (gain > 15)
                ++brighter;
            if (gain < -6)
                ++darker;
        }
    EXPECT_GT(brighter, samples / 2);
    EXPECT_EQ(darker, 0);

    const auto tree = nlohmann::json::parse(readFile(dir_ / "tree.json"), nullptr, false);
    ASSERT_FALSE(tree.is_discarded());
    EXPECT_EQ(tree["type"], "DemoScene");
    auto* caption = findNode(tree, "caption");
    auto* flash = findNode(tree, "flash");
    auto* button = findNode(tree, "demoButton");
    ASSERT_TRUE(caption && flash && button);
    EXPECT_EQ((*caption)["text"], "フリーズ！ ×1");
    EXPECT_EQ((*button)["type"], "Button");
    EXPECT_TRUE((*button)["touch"].get<bool>());
    int flashOpacity = (*flash)["opacity"].get<int>();
    EXPECT_GT(flashOpacity, 0);
    EXPECT_LT(flashOpacity, 200);

    // The last thing the app does is end, after entering the background.
    std::string trace = readFile(dir_ / "trace.jsonl");
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.find("\"kind\":\"app.end\""), std::string::npos) << trace;
}

TEST_F(ScriptModeTest, FrameSizeFollowsSizeOption) {
    RunResult r = run("shot s.png\ndump d.json\n", "--headless --demo --size 360x640");
    ASSERT_EQ(r.status, 0) << r.err;
    mk::sdl::installMediaServices();
    mk::Image shot;
    ASSERT_TRUE(mk::decodeImageFile(readFile(dir_ / "s.png"), "s.png", shot));
    EXPECT_EQ(shot.width, 360);
    EXPECT_EQ(shot.height, 640);
    const auto tree = nlohmann::json::parse(readFile(dir_ / "d.json"), nullptr, false);
    ASSERT_TRUE(tree.is_object());
    // 360 x 640 pixels show 576 x 1024 points under the fixed-height policy.
    EXPECT_NEAR(tree["bbox"][2].get<double>(), 576, 0.01);
    EXPECT_NEAR(tree["bbox"][3].get<double>(), 1024, 0.01);

    // A "size" line resizes the frame as a window would be; the shots after it show it whole.
    r = run("size 683 384\nshot wide.png\n", "--headless --demo --size 360x640");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(mk::decodeImageFile(readFile(dir_ / "wide.png"), "wide.png", shot));
    EXPECT_EQ(shot.width, 683);
    EXPECT_EQ(shot.height, 384);
}

TEST_F(ScriptModeTest, StopsWithFileLineAndStatus) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    } cases[] = {
        {"wait 1\nfly 2\n", 2, "s.txt:2: expected a command"},
        {"wait x\n", 2, "s.txt:1: expected a number for 'x'"},
        {"tap 1\n", 2, "s.txt:1: expected tap X Y"},
        {"wait 1\nswipe 0 4e90 1 1 1\n", 2, "s.txt:2: expected a number for '4e90'"},
        {"wait 1e10\n", 2, "s.txt:1: expected at most 1000000 seconds"},
        {"wait 0.1\ntapnode nothingHere\nquit\n", 1, "s.txt:2: no node named 'nothingHere'"},
    };
    for (const auto& c : cases) {
        RunResult r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " → " << r.err;
    }
    // A bad script stops before the game starts: nothing is saved or shot.
    RunResult r = run("shot early.png\nbogus\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir_ / "early.png"));
}

TEST_F(ScriptModeTest, HelpVersionAndBadOptions) {
    struct Case {
        const char* args;
        int status;
        const char* inOut;
        const char* inErr;
    } cases[] = {
        {"--help", 0, "--headless", ""},
        // The game's own option, read by its main before the runtime sees the command line.
        {"--help", 0, "--simulate MODE", ""},
        {"--headless --simulate 5 --games 100 --seed 3", 0, "Odds laboratory: mode 5", ""},
        {"--version", 0, "movrik-kota " MK_VERSION, ""},
        {"--bogus", 2, "", "unknown option '--bogus'"},
        {"--headless --seed -3", 2, "", "--seed expects"},
    };
    for (const auto& c : cases) {
        std::string cmd =
            "cd '" + dir_.string() + "' && '" MK_GAME_EXE "' " + c.args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.args;
        EXPECT_NE(readFile(dir_ / "out.txt").find(c.inOut), std::string::npos) << c.args;
        EXPECT_NE(readFile(dir_ / "err.txt").find(c.inErr), std::string::npos) << c.args;
    }
}

TEST_F(ScriptModeTest, WithoutDisplayItSaysHowToRunHeadless) {
    std::string cmd = "cd '" + dir_.string() +
                      "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy '" MK_GAME_EXE
                      "' --data-dir data >out.txt 2>err.txt";
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    std::string err = readFile(dir_ / "err.txt");
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless --script FILE"), std::string::npos) << err;
}

// Quitting ends the app the way a phone does: into the background first (where the game
// saves), then the end, in that order.
TEST_F(ScriptModeTest, QuitSavesInTheBackgroundBeforeTheEnd) {
    RunResult r = run("wait 2\nquit\n", "--headless --trace trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(readFile(dir_ / "trace.jsonl"));
    std::vector<std::string> kinds;
    for (std::string line; std::getline(lines, line);) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(e.is_object()) << line;
        ASSERT_TRUE(e["t"].is_number()) << line;
        kinds.push_back(e["kind"].get<std::string>());
    }
    auto end = std::find(kinds.begin(), kinds.end(), "app.end");
    ASSERT_NE(end, kinds.end());
    auto lastSave = std::find(std::make_reverse_iterator(end), kinds.rend(), "save.write");
    ASSERT_NE(lastSave, kinds.rend()) << "no save between the start and the end";
    // The save that follows the 2 s of play came from the background call, after start-up's.
    EXPECT_GE(std::count(kinds.begin(), end, "save.write"), 2);
}

// A swipe in a script reaches the game's gesture recognizer: down on the machine's trigger
// opens the in-game menu, which the dump then shows. (The first title grants the daily bonus;
// its take button comes first.)
TEST_F(ScriptModeTest, ASwipeOnTheMachinesTriggerOpensTheMenu) {
    RunResult r =
        run("wait 5.1\ntap 288 433\nwait 1.6\ntap 288 440\nwait 1.5\n"
            "swipe 288 900 288 700 0.2\nwait 1\ndump menu.json\nquit\n",
            "--headless --seed 3");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = nlohmann::json::parse(readFile(dir_ / "menu.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object());
    std::vector<const nlohmann::json*> stack{&dump};
    bool menu = false;
    while (!stack.empty() && !menu) {
        const nlohmann::json* n = stack.back();
        stack.pop_back();
        menu = (*n)["type"] == "GameMenu";
        for (const auto& child : (*n)["children"]) stack.push_back(&child);
    }
    EXPECT_TRUE(menu);
}
