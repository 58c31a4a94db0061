// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backend/sdl/PngDecoder.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "tests/support/ReadFile.h"

namespace fs = std::filesystem;

// The whole way round in script mode, as a player takes it: splash, title with the login
// bonus, take it, start, play to a freeze in the 1/2 mode, the result, and back to the title.
TEST(Journey, SplashTitleBonusPlayFreezeResultAndBackToTheTitle) {
    const fs::path dir =
        fs::temp_directory_path() / ("mk-title-journey-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");

    // A save file whose chosen mode is 1/2, so that a freeze comes within a few games.
    mk::FileUtils::getInstance().setWritablePath((dir / "data").string());
    SaveStore::resetForTests();
    SaveStore* store = SaveStore::getInstance();
    store->setInt(savekey::kSettingsRecord, savekey::kGameMode, 1);
    store->setInt(catalog::recordIndex(1), savekey::kUnlocked, 1);
    ASSERT_TRUE(store->save());
    SaveStore::resetForTests();

    std::ostringstream script;
    script << "wait 0.6\nshot splash.png\ndump splash.json\n"
              "wait 4.5\nshot login.png\n"
              "tap 288 433\nwait 1.6\nshot title.png\ndump title.json\n"
              "tap 288 440\nwait 1.2\nshot game.png\n";
    for (int i = 0; i < 12; ++i) script << "down 288 104\nwait 0.1\nup 288 104\nwait 0.3\n";
    script << "wait 3\nshot freeze.png\ntap 288 512\nwait 5.5\nshot result.png\ndump result.json\n"
              // The headless shot of the moment the share takes its picture.
              "tapnode ShareButton\nshot share.png\n"
              "wait 2\n"  // both buttons come back 1.8 s later
              "tapnode BackButton\nwait 4\nshot back.png\ndump back.json\nquit\n";
    std::ofstream(dir / "journey.txt") << script.str();

    const std::string command = std::string("cd '") + dir.string() + "' && '" + MK_GAME_EXE +
                                "' --headless --seed 7 --assets '" + MK_ASSETS_DIR +
                                "' --data-dir '" + (dir / "data").string() +
                                "' --script journey.txt --trace trace.jsonl > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << readFile(dir / "run.log");

    for (const char* shot : {"splash.png", "login.png", "title.png", "game.png", "freeze.png",
                             "result.png", "back.png"})
        EXPECT_GT(fs::file_size(dir / shot), 1000u) << shot;
    // The shared picture is the game's column as the player sees it at the tap. The headless
    // frame is that column (576 x 1024), drawn by the same software renderer from the same
    // scene in the same frame, so the two must agree in every pixel: no tolerance is honest.
    mk::Image shared, seen;
    std::string problem;
    ASSERT_TRUE(mk::sdl::decodePng(readFile(dir / "data/screenshot.png"), shared, problem))
        << problem;
    ASSERT_TRUE(mk::sdl::decodePng(readFile(dir / "share.png"), seen, problem)) << problem;
    EXPECT_EQ(shared.width, seen.width);
    EXPECT_EQ(shared.height, seen.height);
    EXPECT_TRUE(shared.rgba == seen.rgba) << "the shared picture is not what the screen shows";
    EXPECT_NE(readFile(dir / "splash.json").find("\"SplashScene\""), std::string::npos);
    EXPECT_NE(readFile(dir / "title.json").find("Mode : 1/2"), std::string::npos);
    EXPECT_NE(readFile(dir / "result.json").find("\"ResultView\""), std::string::npos);
    const std::string back = readFile(dir / "back.json");
    EXPECT_NE(back.find("\"TitleScene\""), std::string::npos);
    EXPECT_EQ(back.find("\"LoginBonusView\""), std::string::npos) << "one bonus a day";

    const std::string trace = readFile(dir / "trace.jsonl");
    EXPECT_EQ(count(trace, "\"audio.play\",\"file\":\"title.wav\""), 2)
        << "two titles, one track each";

    mk::FileUtils::getInstance().setWritablePath((dir / "data").string());
    SaveStore::resetForTests();
    store = SaveStore::getInstance();
    EXPECT_EQ(store->getInt(savekey::kSettingsRecord, savekey::kAutoTurboStock), 2000);
    EXPECT_GE(store->getInt(catalog::recordIndex(1), savekey::kFreezeCount), 1);
    // The result was shared: the post went out, came back as done, and earned its item.
    EXPECT_EQ(count(trace, "\"kind\":\"share.post\""), 1);
    EXPECT_EQ(count(trace, "\"kind\":\"share.result\""), 1);
    EXPECT_NE(store->getInt(savekey::kItemsRecord, savekey::kItemLever5), 0);
    SaveStore::resetForTests();
    fs::remove_all(dir);
}
