// SPDX-License-Identifier: MIT
// The built program where the world is against it: folders it cannot write, a full disk, a
// file where its folder should be, relative folders, missing and bad assets. Each must say
// what is wrong, in words that name the file or folder, and leave the player's save intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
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
        std::string cmd = "cd '" + dir_.string() + "' && bash -c '" + shell +
                          " exec \"$0\" --headless --script s.txt " + args +
                          "' '" MK_GAME_EXE "' 2>err.txt >/dev/null";
        Outcome r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    // A first, ordinary start that leaves a save in `data`.
    std::string goodSave(const fs::path& data) {
        Outcome first = run("--data-dir '" + data.string() + "'");
        EXPECT_EQ(first.status, 0) << first.err;
        std::string bytes = readFile(data / "Data_Mode.plist");
        EXPECT_NE(bytes.find("data_20"), std::string::npos);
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
        EXPECT_EQ(r.status, 0) << c.what << r.err;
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
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.err, "cannot write " + file + ": " + locked.reason()), 1) << r.err;
    EXPECT_NE(r.err.find("nothing was saved since the start (" + locked.reason() + ")"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(file), save);
}

TEST_F(HostileEnvironmentTest, AFileWhereTheDataFolderShouldBe) {
    std::ofstream(dir_ / "notafolder") << "mine";
    Outcome r = run("--data-dir notafolder");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string folder = (dir_ / "notafolder").string();
    EXPECT_EQ(count(r.err, "cannot write " + folder + "/Data_Mode.plist: Not a directory"), 1)
        << r.err;
    EXPECT_NE(r.err.find("make " + folder + "/ writable"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir_ / "notafolder"), "mine");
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
        ASSERT_NE(save.find("data_20"), std::string::npos) << c.what << first.err;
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
        EXPECT_NE(readFile(dir_ / "data/Data_Mode.plist").find("data_20"), std::string::npos)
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
