#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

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

// A data folder given relative to the working directory (--data-dir data) must not be taken
// for the asset tree's own "data" folder when the save file is read back.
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
