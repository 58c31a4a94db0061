// SPDX-License-Identifier: MIT
#include "game/savedata/SaveStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"
#include "game/savedata/ModeCatalog.h"
#include "tests/support/UnderNode.h"
#include "tests/support/WritesFail.h"

namespace fs = std::filesystem;
using mk::Value;
using mk::ValueMap;
namespace k = savekey;

namespace {

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Store : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/mk-save-XXXXXX";
        dir = ::mkdtemp(tmpl);
        mk::FileUtils::getInstance().setWritablePath(dir.string());
        SaveStore::resetForTests();
    }
    void TearDown() override {
        SaveStore::resetForTests();
        mk::FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / "Data_Mode.plist"; }
    ValueMap root() const { return mk::plistFromString(readBytes(file())); }
    // A fresh process's view: drop the instance and start again from the file.
    SaveStore* restart() {
        SaveStore::resetForTests();
        return SaveStore::getInstance();
    }
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("Data_Mode.plist.bad-"))
                out.push_back(e.path());
        return out;
    }
};

}  // namespace

TEST_F(Store, FirstStartWritesTheDefaultRecords) {
    SaveStore* s = SaveStore::getInstance();
    EXPECT_EQ(s->getClassName(), "SaveStore");
    ValueMap r = root();
    ASSERT_EQ(r.size(), 21u);
    for (int i = 0; i < 21; ++i) ASSERT_TRUE(r.count("data_" + std::to_string(i))) << i;

    // Number of keys per record: mode part, plus the extras of data_0 and data_18.
    auto rec = [&](int i) { return r["data_" + std::to_string(i)].asValueMap(); };
    EXPECT_EQ(rec(0).size(), 6u + 1 + 5);
    for (int i = 1; i <= 17; ++i) EXPECT_EQ(rec(i).size(), 6u) << i;
    EXPECT_EQ(rec(18).size(), 6u + 3 + 9);
    EXPECT_EQ(rec(19).size(), 19u);
    EXPECT_EQ(rec(20).size(), 13u);

    EXPECT_EQ(rec(0)["解放"], Value(1));
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(rec(i)["解放"], Value(0)) << i;
    EXPECT_EQ(rec(0)["現在のモード"], Value("FREE"));
    EXPECT_EQ(rec(18)["現在のモード"], Value(0));
    EXPECT_EQ(rec(18)["1/512クリア回数"], Value(0));
    EXPECT_EQ(rec(19)["バイブ設定"], Value(1));
    EXPECT_EQ(rec(19)["BGMボリューム"], Value(5));
    EXPECT_EQ(rec(19)["SEボリューム"], Value(5));
    EXPECT_EQ(rec(19)["最終ログイン時間"], Value(0));
    for (const char* key :
         {"Androidバックボタン", "Tricks_00", "Tricks_01", "Tricks_02", "Tricks_03", "Tricks_04"})
        EXPECT_EQ(rec(19)[key], Value(true)) << key;
    for (const auto& [key, v] : rec(20)) EXPECT_EQ(v, Value(0)) << key;
    EXPECT_EQ(rec(20).count("「1/2~512モード」"), 1u);

    // In memory the records are what the file holds, and a restart reads the same.
    ASSERT_EQ(s->records.size(), 21u);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(s->records[i], rec(i)) << i;
    const std::vector<ValueMap> loaded = s->records;
    EXPECT_EQ(restart()->records, loaded);
}

TEST_F(Store, SavingKeepsKindsAndIsRepeatable) {
    SaveStore* s = SaveStore::getInstance();
    s->setInt(3, k::kTotalGames, 1234);
    s->setString(0, k::kCurrentMode, "STEP-UP");
    s->setBool(19, k::kBackKeyEnabled, false);
    ASSERT_TRUE(s->save());
    const std::string first = readBytes(file());
    ASSERT_TRUE(s->save());
    EXPECT_EQ(readBytes(file()), first);

    SaveStore* again = restart();
    EXPECT_EQ(again->record(3)[k::kTotalGames], Value(1234));
    EXPECT_EQ(again->record(0)[k::kCurrentMode], Value("STEP-UP"));
    EXPECT_EQ(again->record(19)[k::kBackKeyEnabled], Value(false));
    EXPECT_EQ(again->record(19)["Tricks_03"], Value(true));
}

TEST_F(Store, PythonPlistlibReadsTheSaveFile) {
    const char* py = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    if (std::system((std::string(py) + " -c 'import plistlib' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3 with plistlib not found";
    SaveStore* s = SaveStore::getInstance();
    s->setInt64(19, k::kLastLogin, 4102444800LL);
    ASSERT_TRUE(s->save());
    writeBytes(dir / "check.py", R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
assert sorted(d) == sorted("data_%d" % i for i in range(21)), sorted(d)
s = d["data_19"]
assert s["最終ログイン時間"] == 4102444800
assert s["Androidバックボタン"] is True and s["BGMボリューム"] == 5
assert type(s["ゲームモード"]) is int
assert d["data_0"]["現在のモード"] == "FREE" and d["data_0"]["解放"] == 1
assert d["data_20"]["「STEP-UPモード」"] == 0
)PY");
    std::string cmd = std::string(py) + " " + (dir / "check.py").string() + " " + file().string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(Store, UnusableFilesAreSetAsideAndReplaced) {
    const std::string valid = mk::plistToString({{"data_0", ValueMap{{"解放", 1}}}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no data_0", mk::plistToString({{"data_1", ValueMap{}}, {"data_2", ValueMap{}}})},
        {"truncated", valid.substr(0, valid.size() - 10)},
        {"garbage", "\x89PNG\r\n not a plist"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& p : setAside()) fs::remove(p);
        writeBytes(file(), c.bytes);
        SaveStore* s = restart();
        EXPECT_EQ(s->records.size(), 21u);
        EXPECT_EQ(root().size(), 21u);
        auto aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), c.bytes) << "the old file is kept as it was";
    }
}

TEST_F(Store, ShortFileLoadsOnlyItsRecordsAndSurvivesWritesBeyondThem) {
    ValueMap r;
    for (int i = 0; i < 4; ++i) r["data_" + std::to_string(i)] = ValueMap{{"総回転数", 10 + i}};
    r["data_2"] = Value(7);  // not a dict: an empty record
    writeBytes(file(), mk::plistToString(r));
    const std::string before = readBytes(file());

    SaveStore* s = SaveStore::getInstance();
    ASSERT_EQ(s->records.size(), 4u);
    EXPECT_EQ(s->getInt(3, k::kTotalGames), 13);
    EXPECT_TRUE(s->records[2].empty());
    EXPECT_EQ(readBytes(file()), before) << "a loadable file is not rewritten";
    EXPECT_TRUE(setAside().empty());

    // Settings live in record 19, which this file lacks: reading is harmless, writing grows.
    EXPECT_EQ(s->getInt(19, k::kGameMode), 0);
    EXPECT_EQ(s->records.size(), 4u);
    s->setInt(19, k::kGameMode, 3);
    EXPECT_EQ(s->records.size(), 20u);
    ASSERT_TRUE(s->save());
    EXPECT_EQ(restart()->getInt(19, k::kGameMode), 3);
}

TEST_F(Store, OutOfRangeIndexesAreRepairedAtLoad) {
    SaveStore* s = SaveStore::getInstance();
    const struct {
        int record;
        const char* key;
        Value stored;
        Value repaired;
    } cases[] = {
        {19, k::kGameMode, 19, 0},
        {19, k::kGameMode, -1, 0},
        {19, k::kGameMode, Value(4294967298LL), 0},  // would truncate to 2 in 32 bits
        {19, k::kGameMode, 18, 18},
        {18, k::kCurrentMode, 9, 0},
        {18, k::kCurrentMode, "8", 0},
        {18, k::kCurrentMode, 8, 8},
        {0, k::kCurrentMode, "STEP-UP", "STEP-UP"},  // the string of data_0 is no index
        {19, k::kLeverSetting, 6, 0},
        {19, k::kLeverSetting, 5, 5},
        {19, k::kBgmVolume, 11, 5},
        {19, k::kSeVolume, -3, 5},
        {19, k::kSeVolume, 10, 10},
        {19, k::kDrawnOddsId, 18, 0},
        {19, k::kDrawnOddsId, 17, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + mk::Value(c.stored).asString());
        s->record(c.record)[c.key] = c.stored;
        ASSERT_TRUE(s->save());
        s = restart();
        EXPECT_EQ(s->record(c.record)[c.key], c.repaired);
    }
}

TEST_F(Store, MissingKeysReadAsEmptyAndStayMissing) {
    SaveStore* s = SaveStore::getInstance();
    s->record(3).erase(k::kLongest);
    s->record(19).erase(k::kBackKeyEnabled);
    s->record(0).erase(k::kCurrentMode);
    ASSERT_TRUE(s->save());
    s = restart();
    EXPECT_EQ(s->getInt(3, k::kLongest), 0);
    EXPECT_FALSE(s->getBool(19, k::kBackKeyEnabled));
    EXPECT_EQ(s->getString(0, k::kCurrentMode), "");
    EXPECT_EQ(s->getInt(25, k::kLongest), 0);
    EXPECT_EQ(s->getInt(-1, k::kLongest), 0);
    ASSERT_TRUE(s->save());
    ValueMap r = root();
    EXPECT_EQ(r["data_3"].asValueMap().count(k::kLongest), 0u);
    EXPECT_EQ(r["data_19"].asValueMap().count(k::kBackKeyEnabled), 0u);
    EXPECT_EQ(r["data_0"].asValueMap().count(k::kCurrentMode), 0u);
    EXPECT_EQ(r.size(), 21u);
}

TEST_F(Store, LoginTimeHoldsSixtyFourBits) {
    SaveStore* s = SaveStore::getInstance();
    const std::int64_t after2038 = 4102444800LL;  // 2100-01-01
    s->setInt64(19, k::kLastLogin, after2038);
    ASSERT_TRUE(s->save());
    EXPECT_EQ(restart()->getInt64(19, k::kLastLogin), after2038);
    // A value written by an older 32-bit build reads as before.
    SaveStore::getInstance()->setInt(19, k::kLastLogin, 2000000000);
    ASSERT_TRUE(SaveStore::getInstance()->save());
    EXPECT_EQ(restart()->getInt64(19, k::kLastLogin), 2000000000);
}

TEST_F(Store, FailedFirstWriteStillPlaysWithDefaults) {
    MK_SKIP_UNDER_NODE("limits the file size");
    WritesFail full;
    SaveStore* s = SaveStore::getInstance();
    ASSERT_EQ(s->records.size(), 21u);
    EXPECT_EQ(s->getInt(19, k::kBgmVolume), 5);
    EXPECT_FALSE(s->save());
}

// A change whose write failed stays pending and is tried again after a pause, not every frame.
TEST_F(Store, AFailedAutosaveIsTriedAgainAfterAPause) {
    MK_SKIP_UNDER_NODE("limits the file size");
    SaveStore* s = SaveStore::getInstance();
    s->setInt(19, k::kBgmVolume, 8);
    EXPECT_NEAR(s->secondsUntilSave(), SaveStore::kSoonSeconds, 1e-9);
    {
        WritesFail full;
        ::testing::internal::CaptureStderr();
        s->advanceSaveClock(SaveStore::kSoonSeconds);
        ::testing::internal::GetCapturedStderr();
        EXPECT_NEAR(s->secondsUntilSave(), SaveStore::kRetrySeconds, 1e-9);
    }
    s->advanceSaveClock(SaveStore::kRetrySeconds - 0.1);
    EXPECT_EQ(restart()->getInt(19, k::kBgmVolume), 5) << "tried again too soon";
    s = SaveStore::getInstance();
    s->setInt(19, k::kBgmVolume, 8);
    s->advanceSaveClock(SaveStore::kSoonSeconds);
    EXPECT_FALSE(s->hasUnsavedChanges());
    EXPECT_EQ(restart()->getInt(19, k::kBgmVolume), 8);
}

TEST_F(Store, KillingAWriterNeverLeavesAnUnreadableFile) {
    MK_SKIP_UNDER_NODE("forks a writer");
    SaveStore::getInstance();
    for (int round = 0; round < 6; ++round) {
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            SaveStore* s = SaveStore::getInstance();
            for (int n = 0;; ++n) {
                s->setInt(19, k::kAllGames, n);
                s->setString(0, k::kCurrentMode, std::string(static_cast<size_t>(n % 4000), 'x'));
                s->save();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ValueMap r = root();
        ASSERT_EQ(r.size(), 21u) << "round " << round;
        for (int i = 0; i < 21; ++i) EXPECT_TRUE(r.count("data_" + std::to_string(i)));
    }
    EXPECT_GT(restart()->getInt(19, k::kAllGames), 0) << "the child did save";
    // The killed writers' temporary files are gone once the store starts again.
    const std::filesystem::path save(SaveStore::filePath());
    for (const auto& e : std::filesystem::directory_iterator(save.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A first start takes the system's language and motion preference, and writes them only where
// they differ from what an older file means without them: a Japanese first start writes the
// file it always wrote, and an older file loads in Japanese with the flashes as they were.
TEST_F(Store, FirstStartTakesTheSystemsPreferencesOnce) {
    struct Case {
        std::vector<std::string> languages;
        bool reducedMotion;
        const char* language;  // "" for no key
        bool flashKey;
    };
    const Case cases[] = {
        {{}, false, "", false},
        {{"ja_JP.UTF-8"}, false, "", false},
        {{"en_US.UTF-8"}, false, "en", false},
        {{"fr-FR", "en-GB"}, true, "en", true},
    };
    auto& system = mk::seams();
    const auto keepLanguages = system.preferredLanguages;
    const auto keepMotion = system.prefersReducedMotion;
    for (const Case& c : cases) {
        fs::remove(file());
        system.preferredLanguages = [&] { return c.languages; };
        system.prefersReducedMotion = [&] { return c.reducedMotion; };
        restart();
        ValueMap settings = root()["data_19"].asValueMap();
        EXPECT_EQ(settings.count(k::kLanguage), *c.language ? 1u : 0u);
        if (*c.language) {
            EXPECT_EQ(settings[k::kLanguage], Value(c.language));
        }
        EXPECT_EQ(settings.count(k::kReduceFlashes), c.flashKey ? 1u : 0u);
        EXPECT_EQ(SaveStore::getInstance()->getBool(k::kSettingsRecord, k::kReduceFlashes),
                  c.reducedMotion);
        // Later starts keep what was saved, whatever the system says then.
        system.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        system.prefersReducedMotion = [] { return true; };
        EXPECT_EQ(restart()->getString(k::kSettingsRecord, k::kLanguage), c.language);
        EXPECT_EQ(SaveStore::getInstance()->getBool(k::kSettingsRecord, k::kReduceFlashes),
                  c.reducedMotion);
    }
    system.preferredLanguages = keepLanguages;
    system.prefersReducedMotion = keepMotion;
}
