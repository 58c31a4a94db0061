// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/io/FileUtils.h"

namespace fs = std::filesystem;

namespace {

struct SearchPathFixture : ::testing::Test {
    fs::path root;
    std::vector<std::string> savedPaths;
    std::string savedRoot;

    void SetUp() override {
        char tmpl[] = "/tmp/mk-files-XXXXXX";
        root = ::mkdtemp(tmpl);
        auto& fu = mk::FileUtils::getInstance();
        savedPaths = fu.getSearchPaths();
        savedRoot = fu.resourceRoot();
        put("first/common.txt", "first");
        put("second/common.txt", "second");
        put("second/only2.txt", "only in second");
        put("second/sub/nested.txt", "nested");
        fu.setResourceRoot(root.string());
        fu.setSearchPaths({"first", "second"});
    }
    void TearDown() override {
        auto& fu = mk::FileUtils::getInstance();
        fu.setSearchPaths(savedPaths);
        fu.setResourceRoot(savedRoot);
        fs::remove_all(root);
    }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

}  // namespace

TEST_F(SearchPathFixture, FirstSearchPathThatHoldsTheNameWins) {
    auto& fu = mk::FileUtils::getInstance();
    EXPECT_EQ(fu.getStringFromFile("common.txt"), "first");
    EXPECT_EQ(fu.getStringFromFile("only2.txt"), "only in second");
    EXPECT_EQ(fu.getStringFromFile("sub/nested.txt"), "nested");
    EXPECT_EQ(fu.fullPathForFilename("sub/nested.txt"), (root / "second/sub/nested.txt").string());
    EXPECT_TRUE(fu.isFileExist("only2.txt"));
}

TEST_F(SearchPathFixture, MissingNameIsEmpty) {
    auto& fu = mk::FileUtils::getInstance();
    EXPECT_EQ(fu.fullPathForFilename("missing.txt"), "");
    EXPECT_FALSE(fu.isFileExist("missing.txt"));
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), "");
    EXPECT_FALSE(fu.isFileExist("sub"));  // a folder is not a file
    EXPECT_FALSE(fu.isFileExist(""));
}

// Found names are remembered, but never past a change: a file removed since is looked for
// afresh, a new search order is followed, and a path added a second time (a second launch in one
// process) is neither a second path nor a reason to look everything up again.
TEST_F(SearchPathFixture, FoundNamesFollowTheFilesAndTheSearchPaths) {
    auto& fu = mk::FileUtils::getInstance();
    const std::string first = (root / "first/common.txt").string();
    const std::string second = (root / "second/common.txt").string();
    EXPECT_EQ(fu.fullPathForFilename("common.txt"), first);
    fs::remove(first);
    EXPECT_EQ(fu.fullPathForFilename("common.txt"), second);
    put("first/common.txt", "again");
    fu.setSearchPaths({"second", "first"});
    EXPECT_EQ(fu.fullPathForFilename("common.txt"), second);
    fu.setSearchPaths({"first", "second"});
    EXPECT_EQ(fu.getStringFromFile("common.txt"), "again");

    const auto generation = fu.lookupGeneration();
    fu.addSearchPath("second");
    EXPECT_EQ(fu.getSearchPaths(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(fu.lookupGeneration(), generation);
}

// A data folder given relative to the working directory (--data-dir data) must not be taken
// for the asset tree's own "data" folder when the save file is read back.
// A language's folder holds only the pictures that differ: each of its files wins within its
// own search path, and everything else comes from the tree as before.
TEST_F(SearchPathFixture, AVariantFolderWinsWithinEachSearchPathAndFallsBack) {
    auto& fu = mk::FileUtils::getInstance();
    put("lang/en/second/common.txt", "second, in English");
    put("lang/en/second/only2.txt", "only in second, in English");
    EXPECT_EQ(fu.getStringFromFile("only2.txt"), "only in second");  // found once before
    fu.setVariantFolder("lang/en");
    EXPECT_EQ(fu.getStringFromFile("only2.txt"), "only in second, in English");
    // The first search path still comes first: its own file beats the second's variant.
    EXPECT_EQ(fu.getStringFromFile("common.txt"), "first");
    EXPECT_EQ(fu.getStringFromFile("sub/nested.txt"), "nested");
    fu.setVariantFolder("");
    EXPECT_EQ(fu.getStringFromFile("only2.txt"), "only in second");
}

TEST_F(SearchPathFixture, RelativeWritableFolderIsHeldAbsolute) {
    auto& fu = mk::FileUtils::getInstance();
    const std::string savedWritable = fu.getWritablePath();
    const fs::path savedCwd = fs::current_path();
    fs::create_directories(root / "work");
    fs::current_path(root / "work");
    fu.setSearchPaths({"data"});
    put("data/Data_Mode.plist", "not the save file");
    fu.setWritablePath("data");

    const std::string file = fu.getWritablePath() + "Data_Mode.plist";
    EXPECT_EQ(file, (root / "work/data/Data_Mode.plist").string());
    ASSERT_TRUE(fu.writeValueMapToFile({{"data_0", mk::ValueMap{{"解放", 1}}}}, file));
    EXPECT_EQ(mk::intAt(mk::valueAt(fu.getValueMapFromFile(file), "data_0").asValueMap(), "解放"),
              1);

    fs::current_path(savedCwd);
    fu.setWritablePath(savedWritable);
}

// Relative folders (--assets assets, no HOME, a relative XDG_DATA_HOME) are held absolute, so
// a found path handed back is found again and the save file is read where it was written.
TEST_F(SearchPathFixture, RelativeAssetAndDefaultDataFoldersAreHeldAbsolute) {
    auto& fu = mk::FileUtils::getInstance();
    const fs::path savedCwd = fs::current_path();
    const std::string savedWritable = fu.getWritablePath();
    auto env = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto home = env("HOME"), xdg = env("XDG_DATA_HOME");
    fs::current_path(root);
    put("assets/first/pic.txt", "pixels");

    fu.setResourceRoot("assets");
    const std::string found = fu.fullPathForFilename("pic.txt");
    EXPECT_EQ(found, (root / "assets/first/pic.txt").string());
    EXPECT_EQ(fu.getStringFromFile(found), "pixels");

    fu.setWritablePath("");
    const struct {
        std::optional<std::string> home, xdg;
        fs::path expected;
    } cases[] = {
        {std::nullopt, std::nullopt, root / "movrik-kota-data/"},
        {std::nullopt, "rel", root / "movrik-kota-data/"},
        {(root / "h").string(), "rel/x", root / "h/.local/share/movrik-kota/"},
        {(root / "h").string(), (root / "x").string(), root / "x/movrik-kota/"},
    };
    for (const auto& c : cases) {
        c.home ? ::setenv("HOME", c.home->c_str(), 1) : ::unsetenv("HOME");
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        const std::string dir = fu.getWritablePath();
        EXPECT_EQ(dir, c.expected.string());
        const std::string save = dir + "Data_Mode.plist";
        ASSERT_TRUE(fu.writeValueMapToFile({{"data_0", mk::ValueMap{{"k", 7}}}}, save));
        EXPECT_EQ(mk::intAt(mk::valueAt(fu.getValueMapFromFile(save), "data_0").asValueMap(), "k"),
                  7)
            << dir;
    }

    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
    xdg ? ::setenv("XDG_DATA_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    fs::current_path(savedCwd);
    fu.setWritablePath(savedWritable);
}
