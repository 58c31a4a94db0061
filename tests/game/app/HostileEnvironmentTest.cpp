// SPDX-License-Identifier: MIT
// The built program where the world is against it: folders it cannot write, a full disk, a
// file where its folder should be, relative folders, missing and bad assets. Each must say
// what is wrong, in words that name the file or folder, and leave the player's save intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "game/savedata/SaveStore.h"
#include "tests/support/ReadFile.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// A folder nobody may add files to: by permissions for a normal user, by the immutable flag
// for root (whom permissions do not stop). Undone when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& dir) : dir_(dir) {
        if (::geteuid() != 0) {
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
            how_ = "Permission denied";
            return;
        }
        int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                how_ = "Operation not permitted";
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~ReadOnlyFolder() {
        if (::geteuid() != 0) {
            fs::permissions(dir_, fs::perms::owner_all);
            return;
        }
        int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    // The system's words for the refusal, or "" when the folder could not be made read-only.
    const std::string& reason() const { return how_; }

private:
    fs::path dir_;
    std::string how_;
};

class HostileEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mk-hostile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "s.txt") << "wait 1\nquit\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game headless in dir_; `shell` comes first (environment, limits), `args` after
    // the program.
    Outcome run(const std::string& args, const std::string& shell = "") {
        return outcomeOf("cd '" + dir_.string() + "' && bash -c '" + shell +
                         " exec \"$0\" --headless --script s.txt " + args +
                         "' '" MK_GAME_EXE "' 2>err.txt >/dev/null");
    }

    // The game with exactly these arguments (shell words), in dir_.
    Outcome runWith(const std::string& args) {
        // Redirections first, so that `args` may name its own.
        return outcomeOf("cd '" + dir_.string() + "' && '" MK_GAME_EXE "' 2>err.txt >/dev/null " +
                         args);
    }

    // The exit status of a shell command that leaves the game's messages in dir_/err.txt.
    Outcome outcomeOf(const std::string& cmd) {
        Outcome r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    // A first, ordinary start that leaves a save in `data`.
    std::string goodSave(const fs::path& data) {
        Outcome first = run("--data-dir '" + data.string() + "'");
        EXPECT_EQ(first.status, 0) << first.err;
        std::string bytes = readFile(data / "Data_Mode.plist");
        EXPECT_NE(bytes.find(SaveStore::recordName(savekey::kItemsRecord)), std::string::npos);
        return bytes;
    }

    static std::vector<std::string> setAside(const fs::path& data) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data, ec))
            if (e.path().filename().string().find(".bad-") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir_;
};

}  // namespace

// Writes that fail: said once per cause with the file and the system's reason, again on
// leaving with the folder to fix, and the save from before is untouched.
TEST_F(HostileEnvironmentTest, SavesThatCannotBeWrittenAreToldAndTheSaveIsKept) {
    const fs::path data = dir_ / "data";
    const std::string save = goodSave(data);
    const std::string file = (data / "Data_Mode.plist").string();
    struct Case {
        const char* what;
        std::string shell;  // limits set before the program starts
        std::string reason;
    };
    std::vector<Case> cases = {
        // A full disk, as far as the program can tell: files may not grow past 4 KB.
        {"full folder", "ulimit -f 4; trap \"\" XFSZ;", "File too large"},
    };
    for (const auto& c : cases) {
        Outcome r = run("--data-dir data", c.shell);
        EXPECT_EQ(r.status, 1) << c.what << r.err;
        EXPECT_EQ(count(r.err, "cannot write " + file + ": " + c.reason), 1) << c.what << r.err;
        EXPECT_EQ(count(r.err, "cannot write"), 1) << c.what << r.err;
        EXPECT_NE(r.err.find("nothing was saved since the start (" + c.reason + ")"),
                  std::string::npos)
            << c.what << r.err;
        EXPECT_NE(r.err.find("make " + data.string() + "/ writable"), std::string::npos)
            << c.what << r.err;
        EXPECT_EQ(readFile(file), save) << c.what;
        EXPECT_TRUE(setAside(data).empty()) << c.what;
    }
}

TEST_F(HostileEnvironmentTest, AReadOnlyDataFolderIsToldAndTheSaveIsKept) {
    const fs::path data = dir_ / "data";
    const std::string save = goodSave(data);
    const std::string file = (data / "Data_Mode.plist").string();
    ReadOnlyFolder locked(data);
    if (locked.reason().empty())
        GTEST_SKIP() << "the folder could not be made read-only here";
    Outcome r = run("--data-dir data");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(count(r.err, "cannot write " + file + ": " + locked.reason()), 1) << r.err;
    EXPECT_NE(r.err.find("nothing was saved since the start (" + locked.reason() + ")"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(file), save);
}

TEST_F(HostileEnvironmentTest, AFileWhereTheDataFolderShouldBe) {
    std::ofstream(dir_ / "notafolder") << "mine";
    Outcome r = run("--data-dir notafolder");
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string folder = (dir_ / "notafolder").string();
    EXPECT_EQ(count(r.err, "cannot write " + folder + "/Data_Mode.plist: Not a directory\n"), 1)
        << r.err;
    EXPECT_NE(r.err.find("make " + folder + "/ writable"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir_ / "notafolder"), "mine");
}

// Saves that fail after one has worked are no success either: the run ends non-zero and says
// which file failed and why, and does not speak of a previous file where there is none.
TEST_F(HostileEnvironmentTest, ASaveThatFailsAfterAGoodOneEndsTheRunNonZero) {
    const fs::path data = dir_ / "data";
    const fs::path file = data / "Data_Mode.plist";
    // Long enough in game time that the folder can be changed under it while it runs.
    std::ofstream(dir_ / "s.txt") << "wait 900\nquit\n";
    const std::string cmd = "cd '" + dir_.string() +
                            "' && exec '" MK_GAME_EXE
                            "' --headless --script s.txt --data-dir data 2>err.txt >/dev/null";
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The first start writes the defaults; then a folder takes the file's place.
    bool swapped = false;
    for (int i = 0; i < 20000 && !swapped; ++i) {
        std::error_code ec;
        if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 100) {
            fs::rename(file, data / "kept.plist", ec);
            swapped = !ec && fs::create_directory(file, ec);
        } else {
            ::usleep(500);
        }
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    const std::string err = readFile(dir_ / "err.txt");
    ASSERT_TRUE(swapped) << err;
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << err;
    EXPECT_EQ(count(err, "cannot write " + file.string() + ": "), 2) << err;  // when, and at exit
    EXPECT_NE(err.find("the last save failed (cannot write " + file.string() + ": "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("the progress since the last good save is lost"), std::string::npos) << err;
    EXPECT_EQ(err.find("the previous file is kept"), std::string::npos) << err;
}

namespace {

// The game started in `dir` through the shell (environment first), its stderr in err.txt.
pid_t startGame(const fs::path& dir, const std::string& env, const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && exec env " + env + " '" MK_GAME_EXE "' " +
                            args + " 2>err.txt >/dev/null";
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

int exitStatus(pid_t child) {
    int raw = 0;
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(child, &raw, WNOHANG) == child)
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
        ::usleep(100 * 1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &raw, 0);
    return -1;
}

// Waits (up to 30 s) until the trace shows `saves` writes of the save file.
bool waitForSaves(const fs::path& trace, int saves) {
    for (int i = 0; i < 3000; ++i) {
        if (count(readFile(trace), "save.write") >= saves)
            return true;
        ::usleep(10 * 1000);
    }
    return false;
}

}  // namespace

// Ended from outside, the game still saves on the way out: each ending signal without a
// window, a hang-up in one, and a display that goes away. The exit status tells which signal.
TEST_F(HostileEnvironmentTest, SignalsAndALostDisplaySaveBeforeTheEnd) {
    {
        // Hours of game time: a still title runs far faster than real time.
        std::ofstream script(dir_ / "long.txt");
        for (int i = 0; i < 2000; ++i) script << "wait 100000\n";
    }
    struct Case {
        const char* what;
        int sig;  // 0: the display goes away
        bool window;
        int status;
    };
    const bool haveX = std::system("command -v Xvfb >/dev/null") == 0;
    const Case cases[] = {
        {"SIGTERM headless", SIGTERM, false, 128 + SIGTERM},
        {"SIGINT headless", SIGINT, false, 128 + SIGINT},
        {"SIGHUP headless", SIGHUP, false, 128 + SIGHUP},
        {"SIGHUP in a window", SIGHUP, true, 128 + SIGHUP},
        {"the display lost", 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.window && !haveX)
            continue;
        fs::remove_all(dir_ / "data");
        fs::remove(dir_ / "trace.jsonl");
        pid_t xvfb = -1;
        std::string env = "SDL_AUDIODRIVER=dummy";
        std::string args = "--data-dir data --trace trace.jsonl";
        if (c.window) {
            // The server picks a free display and names it once it listens: a number of our
            // own choosing can meet another test's server on a busy machine.
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            xvfb = ::fork();
            if (xvfb == 0) {
                ::close(ready[0]);
                const std::string fd = std::to_string(ready[1]);
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1200x24",
                         "-nolisten", "tcp", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(ready[1]);
            std::string number;
            char ch;
            while (::read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
            ::close(ready[0]);
            ASSERT_FALSE(number.empty()) << "Xvfb named no display";
            const std::string display = ":" + number;
            // The system's session-bus library keeps a block to the end in every window run;
            // under the sanitizer that would be the exit status, not what is tested here.
            env = "-u SDL_VIDEODRIVER " + env + " DISPLAY=" + display +
                  " ASAN_OPTIONS=detect_leaks=0";
            args += " --size 288x512";
        } else {
            args = "--headless --script long.txt " + args;
        }
        const pid_t game = startGame(dir_, env, args);
        // The first start's save, then a little play.
        ASSERT_TRUE(waitForSaves(dir_ / "trace.jsonl", 1)) << readFile(dir_ / "err.txt");
        ::usleep(1500 * 1000);
        const int before = count(readFile(dir_ / "trace.jsonl"), "save.write");
        if (c.sig != 0)
            ::kill(game, c.sig);
        else
            ::kill(xvfb, SIGKILL);
        const int status = exitStatus(game);
        if (xvfb > 0) {
            ::kill(xvfb, SIGKILL);
            ::waitpid(xvfb, nullptr, 0);
        }
        const std::string trace = readFile(dir_ / "trace.jsonl");
        const std::string err = readFile(dir_ / "err.txt");
        EXPECT_EQ(status, c.status) << err;
        EXPECT_GT(count(trace, "save.write"), before) << "no save on the way out\n" << err;
        EXPECT_NE(trace.find(R"("ok":true)", trace.rfind("save.write")), std::string::npos);
        if (c.sig == 0) {
            EXPECT_NE(err.find("the connection to the display was lost"), std::string::npos) << err;
        }
    }
}

// No output of a run may write over the script it runs, the save file (under any spelling or
// name that is the same file), the save's temporary file or the asset folder: refused with
// status 2 before anything is written.
TEST_F(HostileEnvironmentTest, OutputsNeverWriteOverWhatTheRunKeeps) {
    const fs::path data = dir_ / "data";
    const std::string save = goodSave(data);
    const std::string script = readFile(dir_ / "s.txt");
    fs::create_hard_link(data / "Data_Mode.plist", dir_ / "alias.svg");
    const std::string assets = MK_ASSETS_DIR;
    std::ofstream(dir_ / "shoots-save.txt") << "wait 0.1\nshot data/Data_Mode.plist\nquit\n";
    std::ofstream(dir_ / "dumps-assets.txt")
        << "wait 0.1\ndump " << assets << "/data/tree.json\nquit\n";
    const struct {
        const char* what;
        std::string args, said;
    } cases[] = {
        {"trace over the save",
         "--headless --script s.txt --data-dir data --trace "
         "data/Data_Mode.plist",
         "--trace data/Data_Mode.plist would write over the save file"},
        {"another spelling",
         "--headless --script s.txt --data-dir data --trace "
         "./data/../data//Data_Mode.plist",
         "would write over the save file"},
        {"the save file's temporary",
         "--headless --script s.txt --data-dir data --trace "
         "data/Data_Mode.plist.tmp4242",
         "would write over the save file's temporary file"},
        {"trace over the script", "--headless --script s.txt --data-dir data --trace s.txt",
         "--trace s.txt would write over the script being run"},
        {"record over the save",
         "--headless --script s.txt --data-dir data --record "
         "data/Data_Mode.plist",
         "--record data/Data_Mode.plist would write over the save file"},
        {"trace into the assets",
         "--headless --script s.txt --data-dir data --trace '" + assets + "/img/x.json'",
         "would write over a file in the asset folder"},
        {"a shot over the save", "--headless --script shoots-save.txt --data-dir data",
         "shoots-save.txt:2: data/Data_Mode.plist would write over the save file"},
        {"a dump into the assets", "--headless --script dumps-assets.txt --data-dir data",
         "dumps-assets.txt:2: "},
        {"a plot under another name of the save",
         "--simulate 3 --games 100 --data-dir data --plot alias.svg",
         "--plot alias.svg would write over the save file"},
        {"a plot into the assets", "--simulate 3 --games 100 --plot '" + assets + "/plot.svg'",
         "would write over a file in the asset folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = runWith(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(readFile(data / "Data_Mode.plist"), save);
        EXPECT_EQ(readFile(dir_ / "s.txt"), script);
        EXPECT_FALSE(fs::exists(assets + "/img/x.json"));
        EXPECT_FALSE(fs::exists(assets + "/plot.svg"));
        EXPECT_FALSE(fs::exists(assets + "/data/tree.json"));
    }
}

// A recording is someone else's file: its shots and dumps take plain names only and land in
// the folder it replays in; a replay into a folder with a save of its own keeps that save.
TEST_F(HostileEnvironmentTest, RecordingsWriteOnlyIntoTheirOwnDataFolder) {
    const std::string head = "session 7 1700000000 576 1024\nfile Data_Mode.plist -\nwait 0.2\n";
    const struct {
        const char* what;
        std::string line;
        int status;
    } cases[] = {
        {"a folder above", "shot ../escaped.png", 2},
        {"an absolute path", "dump " + (dir_ / "escaped.json").string(), 2},
        {"a sub-folder", "shot sub/x.png", 2},
        {"a plain name", "shot plain.png", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir_ / "rec.script") << head << c.line << "\nquit\n";
        Outcome r = runWith("--headless --script rec.script --data-dir data/inner");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("rec.script:4: expected a plain file name"), std::string::npos)
                << r.err;
        }
    }
    EXPECT_TRUE(fs::exists(dir_ / "data/inner/plain.png"));
    EXPECT_FALSE(fs::exists(dir_ / "data/escaped.png"));
    EXPECT_FALSE(fs::exists(dir_ / "escaped.json"));

    // The folder's own save is kept beside, and the line says where.
    std::ofstream(dir_ / "data/inner/Data_Mode.plist") << "the player's own";
    std::ofstream(dir_ / "rec.script") << head << "quit\n";
    Outcome r = runWith("--headless --script rec.script --data-dir data/inner");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir_ / "data/inner"))
        if (e.path().filename().string().starts_with("Data_Mode.plist.before-replay-"))
            kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << r.err;
    EXPECT_EQ(readFile(kept[0]), "the player's own");
    EXPECT_EQ(count(r.err, "is kept as " + kept[0].string()), 1) << r.err;

    // A hand-written script keeps its paths, but a link planted where it writes is replaced,
    // never written through.
    std::ofstream(dir_ / "victim.txt") << "not a picture";
    for (const char* link : {"link.png", "link.json"})
        fs::create_symlink(dir_ / "victim.txt", dir_ / link);
    std::ofstream(dir_ / "hand.txt") << "wait 0.2\nshot link.png\ndump link.json\nquit\n";
    Outcome hand = runWith("--headless --script hand.txt --data-dir data/hand");
    EXPECT_EQ(hand.status, 0) << hand.err;
    EXPECT_EQ(readFile(dir_ / "victim.txt"), "not a picture");
    for (const char* link : {"link.png", "link.json"}) {
        EXPECT_FALSE(fs::is_symlink(dir_ / link)) << link;
        EXPECT_GT(fs::file_size(dir_ / link), 0u) << link;
    }
}

// Values that would quietly mean something else are errors (status 2): empty folders and
// files, a script that is a folder, a seed with blanks, endless games, and limits on what a
// script may ask for. A report that cannot be written is no success either.
TEST_F(HostileEnvironmentTest, BadCommandLineValuesAreErrors) {
    fs::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "big-frame.txt") << "size 8192 8192\nshot x.png\nquit\n";
    {
        std::ofstream big(dir_ / "big.txt");
        const std::string line(1023, '#');
        for (int i = 0; i < 17 * 1024; ++i) big << line << "\n";
    }
    const struct {
        const char* what;
        std::string args, said;
        int status;
    } cases[] = {
        {"an empty data folder", "--headless --script s.txt --data-dir ''",
         "--data-dir needs a value, not an empty one", 2},
        {"an empty asset folder", "--headless --script s.txt --data-dir d --assets ''",
         "--assets needs a value", 2},
        {"an empty trace", "--headless --script s.txt --data-dir d --trace ''",
         "--trace needs a value", 2},
        {"an empty recording",
         "--headless --script s.txt --data-dir d --record=", "--record needs a value", 2},
        {"a script that is a folder", "--headless --script folder --data-dir d",
         "folder: is a folder, not a script", 2},
        {"a seed with a blank", "--headless --script s.txt --data-dir d --seed ' 5'",
         "--seed expects a whole number", 2},
        {"endless games", "--simulate 16 --games 18446744073709551615",
         "--games needs a number of games from 1 to 1000000000000", 2},
        {"a script too large", "--headless --script big.txt --data-dir d",
         "big.txt: the script is larger than 16 MB", 2},
        {"a frame too large", "--headless --script big-frame.txt --data-dir d",
         "big-frame.txt:1: expected a frame of at most", 2},
        {"a window too large", "--headless --script s.txt --data-dir d --size 16384x16384",
         "--size expects WIDTHxHEIGHT", 2},
        {"help to a full device", "--help >/dev/full", "cannot write to standard output", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = runWith(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

// Relative data folders (no HOME, a relative XDG_DATA_HOME, --data-dir) keep the save from
// one start to the next instead of setting it aside as unreadable.
TEST_F(HostileEnvironmentTest, RelativeDataFoldersKeepTheSaveAcrossStarts) {
    const struct {
        const char* what;
        std::string shell, args;
        fs::path save;
    } cases[] = {
        {"no HOME", "unset HOME XDG_DATA_HOME;", "", dir_ / "movrik-kota-data/Data_Mode.plist"},
        {"relative XDG_DATA_HOME", "export HOME=home XDG_DATA_HOME=rel;", "",
         dir_ / "home/.local/share/movrik-kota/Data_Mode.plist"},
        {"relative --data-dir", "", "--data-dir rel/data", dir_ / "rel/data/Data_Mode.plist"},
    };
    for (const auto& c : cases) {
        Outcome first = run(c.args, c.shell);
        ASSERT_EQ(first.status, 0) << c.what << first.err;
        const std::string save = readFile(c.save);
        ASSERT_NE(save.find(SaveStore::recordName(savekey::kItemsRecord)), std::string::npos)
            << c.what << first.err;
        Outcome second = run(c.args, c.shell);
        EXPECT_EQ(second.status, 0) << c.what << second.err;
        EXPECT_EQ(second.err.find("unreadable"), std::string::npos) << c.what << second.err;
        EXPECT_TRUE(setAside(c.save.parent_path()).empty()) << c.what;
        EXPECT_EQ(readFile(c.save), save) << c.what;
    }
}

// Assets given relative to the working folder are found, pictures and all: the dump of the
// title is the same as with the absolute folder.
TEST_F(HostileEnvironmentTest, RelativeAssetFolderShowsEveryPicture) {
    std::ofstream(dir_ / "s.txt") << "wait 3\ndump d.json\nquit\n";
    fs::create_directory_symlink(MK_ASSETS_DIR, dir_ / "assets");
    Outcome absolute = run("--data-dir a --assets '" MK_ASSETS_DIR "'");
    ASSERT_EQ(absolute.status, 0) << absolute.err;
    const std::string expected = readFile(dir_ / "d.json");
    Outcome relative = run("--data-dir b --assets assets");
    ASSERT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(relative.err, absolute.err);
    EXPECT_EQ(readFile(dir_ / "d.json"), expected);
    EXPECT_NE(expected.find("\"image\""), std::string::npos);
}

TEST_F(HostileEnvironmentTest, MissingEmptyAndBadAssetsAreNamedAndTheGameRuns) {
    // A copy of the asset tree (links) with three pictures replaced by bad files.
    const fs::path bad = dir_ / "bad";
    for (const auto& e : fs::recursive_directory_iterator(MK_ASSETS_DIR)) {
        const fs::path to = bad / fs::relative(e.path(), MK_ASSETS_DIR);
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::create_symlink(e.path(), to);
    }
    const struct {
        const char* file;
        std::string bytes;
        const char* said;
    } broken[] = {
        {"img/Title_Parts/Title_Image_Bg.png", "GIF89a\x08\x00\x08\x00\x80\x00\x00;",
         "not a PNG file (it is a GIF picture)"},
        {"img/Title_Parts/Image_Logo.png",
         std::string(
             "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x2e\xe0\0\0\x2e\xe0\x08\x06\0\0\0\0\0\0\0", 33),
         "12000 x 12000 pixels"},
        {"img/Title_Parts/Btn_Dock_Help.png", "\x89PNG\r\n\x1a\n", "damaged PNG file"},
    };
    std::ofstream(dir_ / "s.txt") << "wait 3\ntap 288 512\nwait 2\nquit\n";
    for (const auto& b : broken) {
        fs::remove(bad / b.file);
        std::ofstream(bad / b.file, std::ios::binary) << b.bytes;
    }
    fs::create_directory(dir_ / "empty");

    const struct {
        const char* what;
        std::string args;
        std::vector<std::string> said;
    } cases[] = {
        {"missing folder",
         "--assets /nonexistent/assets",
         {"the assets were not found: /nonexistent/assets is not a folder"}},
        {"empty folder",
         "--assets empty",
         {"the assets were not found in " + (dir_ / "empty").string()}},
        {"bad pictures",
         "--assets bad",
         {"picture " + (bad / broken[0].file).string() + ": " + broken[0].said,
          "picture " + (bad / broken[1].file).string() + ": " + broken[1].said,
          "picture " + (bad / broken[2].file).string() + ": " + broken[2].said}},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_ / "data");
        Outcome r = run("--data-dir data " + c.args);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        for (const auto& s : c.said) EXPECT_EQ(count(r.err, s), 1) << c.what << ": " << s << r.err;
        EXPECT_NE(readFile(dir_ / "data/Data_Mode.plist")
                      .find(SaveStore::recordName(savekey::kItemsRecord)),
                  std::string::npos)
            << c.what;
    }
}

// Two copies on one data folder: the second says so and ends before touching the save; a copy
// with a folder of its own runs beside it.
TEST_F(HostileEnvironmentTest, ASecondCopyOnTheSameDataFolderStopsClearly) {
    const fs::path data = dir_ / "data";
    const std::string save = goodSave(data);
    int held = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // as a running copy holds it

    Outcome second = run("--data-dir data");
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("another movrik-kota is already using the data folder " +
                              data.string() + "/"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(readFile(data / "Data_Mode.plist"), save);
    Outcome own = run("--data-dir own");
    EXPECT_EQ(own.status, 0) << own.err;

    ::close(held);
    Outcome after = run("--data-dir data");
    EXPECT_EQ(after.status, 0) << after.err;
}
