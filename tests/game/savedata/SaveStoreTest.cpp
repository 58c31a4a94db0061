// SPDX-License-Identifier: MIT
#include "game/savedata/SaveStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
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
    // A fresh start from a file of these bytes, with no earlier copy set aside, and what it said.
    SaveStore* restartFrom(const std::string& bytes, std::string& said) {
        for (const auto& p : setAside()) fs::remove(p);
        writeBytes(file(), bytes);
        ::testing::internal::CaptureStderr();
        SaveStore* s = restart();
        said = ::testing::internal::GetCapturedStderr();
        return s;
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

// The file's format: the keys are spelled out as older files hold them.
TEST_F(Store, FirstStartWritesTheDefaultRecords) {
    SaveStore* s = SaveStore::getInstance();
    // The store is the one instance, and its file is the one in the writable folder.
    EXPECT_EQ(SaveStore::getInstance(), s);
    EXPECT_EQ(fs::path(SaveStore::filePath()), dir / "Data_Mode.plist");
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
    s->setInt(catalog::recordIndex(3), k::kTotalGames, 1234);
    s->setString(k::kFreeRecord, k::kCurrentMode, k::kFreeModeStepUp);
    s->setBool(k::kSettingsRecord, k::kBackKeyEnabled, false);
    ASSERT_TRUE(s->save());
    const std::string first = readBytes(file());
    ASSERT_TRUE(s->save());
    EXPECT_EQ(readBytes(file()), first);

    SaveStore* again = restart();
    EXPECT_EQ(again->record(catalog::recordIndex(3))[k::kTotalGames], Value(1234));
    EXPECT_EQ(again->record(k::kFreeRecord)[k::kCurrentMode], Value(k::kFreeModeStepUp));
    EXPECT_EQ(again->record(k::kSettingsRecord)[k::kBackKeyEnabled], Value(false));
    EXPECT_EQ(again->record(k::kSettingsRecord)[k::kTricks[3]], Value(true));
}

TEST_F(Store, PythonPlistlibReadsTheSaveFile) {
    const char* py = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    if (std::system((std::string(py) + " -c 'import plistlib' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3 with plistlib not found";
    SaveStore* s = SaveStore::getInstance();
    s->setInt64(k::kSettingsRecord, k::kLastLogin, 4102444800LL);
    ASSERT_TRUE(s->save());
    // Another reader of the file's format, so its keys are spelled out.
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

// The files below are written out by hand, so they name their records as the file does.
TEST_F(Store, UnusableFilesAreSetAsideAndReplaced) {
    const std::string valid = mk::plistToString({{"data_0", ValueMap{{k::kUnlocked, 1}}}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no record of ours", mk::plistToString({{"frames", ValueMap{}}, {"metadata", 2}})},
        {"no record is a dictionary", mk::plistToString({{"data_0", "x"}, {"data_1", 5}})},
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

// Records are read by name: one missing hides nothing after it, and gets its defaults (with
// one line saying which); keys missing from a record get theirs, so no setting reads as 0.
// A file that is ours but damaged (a record that is no dictionary, a value of the wrong type,
// entries no save has) keeps what is usable and is set aside once as it was; one integer too
// large for 64 bits is clamped and costs nothing else.
TEST_F(Store, DamagedAndIncompleteFilesKeepWhatIsUsable) {
    MK_SKIP_UNDER_NODE("captures stderr");
    auto rec = [](int total) { return Value(ValueMap{{k::kTotalGames, total}}); };
    auto settings = [](ValueMap extra) {
        ValueMap r{{k::kAllGames, 900}};
        for (auto& [key, v] : extra) r[key] = v;
        return Value(r);
    };
    const struct {
        const char* what;
        std::string bytes;
        bool setAside;
        std::string said;  // part of what the load says
        int data3Total;    // data_3 総回転数 after the load (-1: default)
    } cases[] = {
        {"data_5 missing",
         mk::plistToString({{"data_0", rec(1)},
                            {"data_3", rec(33)},
                            {"data_19", settings({})},
                            {"data_20", Value(ValueMap{{k::kItemMode8192, 2}})}}),
         false, "data_1, data_2, data_4, data_5", 33},
        {"only data_0", mk::plistToString({{"data_0", rec(1)}}), false, "data_20 were missing", -1},
        {"records that are integers",
         mk::plistToString({{"data_0", Value(7)}, {"data_3", rec(33)}, {"data_19", settings({})}}),
         true, "data_0 is not a dictionary", 33},
        {"a value of the wrong type",
         mk::plistToString(
             {{"data_3", rec(33)}, {"data_19", settings({{k::kBgmVolume, Value("loud")}})}}),
         true, "data_19 BGMボリューム has the wrong type", 33},
        {"sparse records",
         mk::plistToString({{"data_0", rec(1)},
                            {"data_3", rec(33)},
                            {"data_19", settings({})},
                            {"data_500", rec(5)}}),
         true, "'data_500' is no record of a save", 33},
        {"an integer beyond 64 bits",
         "<plist><dict><key>data_3</key><dict><key>総回転数</key><integer>"
         "123456789012345678901234567890</integer></dict><key>data_19</key><dict><key>総回転数"
         "</key><integer>900</integer></dict></dict></plist>",
         false, "1 integer beyond the 64-bit range", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        SaveStore* s = restartFrom(c.bytes, said);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        ASSERT_EQ(s->records.size(), 21u);
        if (c.data3Total == -2)
            EXPECT_EQ(s->getInt64(catalog::recordIndex(3), k::kTotalGames),
                      std::numeric_limits<std::int64_t>::max());
        else
            EXPECT_EQ(s->getInt64(catalog::recordIndex(3), k::kTotalGames),
                      c.data3Total < 0 ? 0 : c.data3Total);
        // Whatever was missing or damaged reads as a first start has it.
        EXPECT_EQ(s->getInt(k::kSettingsRecord, k::kBgmVolume), 5);
        EXPECT_EQ(s->getInt(k::kSettingsRecord, k::kSeVolume), 5);
        EXPECT_TRUE(s->getBool(k::kSettingsRecord, k::kBackKeyEnabled));
        EXPECT_EQ(s->getString(k::kFreeRecord, k::kCurrentMode), k::kFreeModeNormal);
        EXPECT_EQ(s->getInt(k::kFreeRecord, k::kUnlocked), 1);
        EXPECT_EQ(s->getInt(k::kSettingsRecord, k::kAllGames), c.data3Total == -1 ? 0 : 900);
        auto aside = setAside();
        ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u);
        if (c.setAside) {
            EXPECT_EQ(readBytes(aside[0]), c.bytes) << "the old file is kept as it was";
            EXPECT_EQ(root().size(), 21u) << "the repaired records replace it";
        }
    }
}

TEST_F(Store, FilesTooLargeForASaveAreSetAsideUnread) {
    MK_SKIP_UNDER_NODE("captures stderr");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"bigger than a save", mk::plistToString({{"data_0", Value(ValueMap{{k::kUnlocked, 1}})},
                                                  {"pad", std::string(1100 * 1024, 'x')}})},
        {"too many keys",
         [] {
             ValueMap many;
             for (int i = 0; i < 5000; ++i) many["k" + std::to_string(i)] = i;
             return mk::plistToString({{"data_0", Value(many)}});
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        SaveStore* s = restartFrom(c.bytes, said);
        EXPECT_NE(said.find("it is not loaded"), std::string::npos) << said;
        EXPECT_EQ(s->records.size(), 21u);
        EXPECT_LT(fs::file_size(file()), 64u * 1024) << "the defaults replace it";
        ASSERT_EQ(setAside().size(), 1u);
    }
}

TEST_F(Store, OutOfRangeIndexesAreRepairedAtLoad) {
    SaveStore* s = SaveStore::getInstance();
    const struct {
        int record;
        const char* key;
        Value stored;
        Value repaired;
    } cases[] = {
        {k::kSettingsRecord, k::kGameMode, 19, 0},
        {k::kSettingsRecord, k::kGameMode, -1, 0},
        {k::kSettingsRecord, k::kGameMode, Value(4294967298LL),
         0},  // would truncate to 2 in 32 bits
        {k::kSettingsRecord, k::kGameMode, 18, 18},
        {k::kStepUpRecord, k::kCurrentMode, 9, 0},
        {k::kStepUpRecord, k::kCurrentMode, "8", 0},
        {k::kStepUpRecord, k::kCurrentMode, 8, 8},
        {k::kFreeRecord, k::kCurrentMode, k::kFreeModeStepUp,
         k::kFreeModeStepUp},  // the string of data_0 is no index
        {k::kSettingsRecord, k::kLeverSetting, 6, 0},
        {k::kSettingsRecord, k::kLeverSetting, 5, 5},
        {k::kSettingsRecord, k::kBgmVolume, 11, 5},
        {k::kSettingsRecord, k::kSeVolume, -3, 5},
        {k::kSettingsRecord, k::kSeVolume, 10, 10},
        {k::kSettingsRecord, k::kDrawnOddsId, 18, 0},
        {k::kSettingsRecord, k::kDrawnOddsId, 17, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + mk::Value(c.stored).asString());
        s->record(c.record)[c.key] = c.stored;
        ASSERT_TRUE(s->save());
        s = restart();
        EXPECT_EQ(s->record(c.record)[c.key], c.repaired);
    }
}

TEST_F(Store, MissingKeysReadAsTheirDefaultsAndReadsInsertNothing) {
    SaveStore* s = SaveStore::getInstance();
    s->record(catalog::recordIndex(3)).erase(k::kLongest);
    s->record(k::kSettingsRecord).erase(k::kBackKeyEnabled);
    s->record(k::kFreeRecord).erase(k::kCurrentMode);
    ASSERT_TRUE(s->save());
    s = restart();
    EXPECT_EQ(s->getInt(catalog::recordIndex(3), k::kLongest), 0);
    EXPECT_TRUE(s->getBool(k::kSettingsRecord, k::kBackKeyEnabled));
    EXPECT_EQ(s->getString(k::kFreeRecord, k::kCurrentMode), k::kFreeModeNormal);
    EXPECT_EQ(s->getInt(25, k::kLongest), 0);
    EXPECT_EQ(s->getInt(-1, k::kLongest), 0);
    EXPECT_EQ(s->getInt(catalog::recordIndex(3), "no such key"), 0);
    ASSERT_TRUE(s->save());
    ValueMap r = root();
    EXPECT_EQ(r.size(), 21u);
    EXPECT_EQ(r[SaveStore::recordName(3)].asValueMap().count("no such key"), 0u);
    EXPECT_TRUE(setAside().empty());
}

TEST_F(Store, LoginTimeHoldsSixtyFourBits) {
    SaveStore* s = SaveStore::getInstance();
    const std::int64_t after2038 = 4102444800LL;  // 2100-01-01
    s->setInt64(k::kSettingsRecord, k::kLastLogin, after2038);
    ASSERT_TRUE(s->save());
    EXPECT_EQ(restart()->getInt64(k::kSettingsRecord, k::kLastLogin), after2038);
    // A value written by an older 32-bit build reads as before.
    SaveStore::getInstance()->setInt(k::kSettingsRecord, k::kLastLogin, 2000000000);
    ASSERT_TRUE(SaveStore::getInstance()->save());
    EXPECT_EQ(restart()->getInt64(k::kSettingsRecord, k::kLastLogin), 2000000000);
}

TEST_F(Store, FailedFirstWriteStillPlaysWithDefaults) {
    MK_SKIP_UNDER_NODE("limits the file size");
    WritesFail full;
    SaveStore* s = SaveStore::getInstance();
    ASSERT_EQ(s->records.size(), 21u);
    EXPECT_EQ(s->getInt(k::kSettingsRecord, k::kBgmVolume), 5);
    EXPECT_FALSE(s->save());
}

// A change whose write failed stays pending and is tried again after a pause, not every frame.
TEST_F(Store, AFailedAutosaveIsTriedAgainAfterAPause) {
    MK_SKIP_UNDER_NODE("limits the file size");
    SaveStore* s = SaveStore::getInstance();
    s->setInt(k::kSettingsRecord, k::kBgmVolume, 8);
    EXPECT_NEAR(s->secondsUntilSave(), SaveStore::kSoonSeconds, 1e-9);
    {
        WritesFail full;
        ::testing::internal::CaptureStderr();
        s->advanceSaveClock(SaveStore::kSoonSeconds);
        ::testing::internal::GetCapturedStderr();
        EXPECT_NEAR(s->secondsUntilSave(), SaveStore::kRetrySeconds, 1e-9);
    }
    s->advanceSaveClock(SaveStore::kRetrySeconds - 0.1);
    EXPECT_EQ(restart()->getInt(k::kSettingsRecord, k::kBgmVolume), 5) << "tried again too soon";
    s = SaveStore::getInstance();
    s->setInt(k::kSettingsRecord, k::kBgmVolume, 8);
    s->advanceSaveClock(SaveStore::kSoonSeconds);
    EXPECT_FALSE(s->hasUnsavedChanges());
    EXPECT_EQ(restart()->getInt(k::kSettingsRecord, k::kBgmVolume), 8);
}

TEST_F(Store, KillingAWriterNeverLeavesAnUnreadableFile) {
    MK_SKIP_UNDER_NODE("forks a writer");
    SaveStore::getInstance();
    // Killed at random moments, mostly in the middle of a save. The long form: run this test
    // alone with MK_KILL_ROUNDS=100000 (about ten minutes).
    const char* asked = std::getenv("MK_KILL_ROUNDS");
    const int rounds = asked ? std::max(1, std::atoi(asked)) : 200;
    std::mt19937 moments(static_cast<unsigned>(::getpid()));
    bool saved = false;
    for (int round = 0; round < rounds; ++round) {
        // The writer says when it starts saving and when each save is done, so that the
        // moments count from its first save, however long a loaded machine takes to run it.
        int says[2];
        ASSERT_EQ(::pipe(says), 0);
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(says[0]);
            ::fcntl(says[1], F_SETFL, O_NONBLOCK);  // a full pipe must not stop the saves
            SaveStore* s = SaveStore::getInstance();
            for (int n = 1;; ++n) {
                s->setInt(k::kSettingsRecord, k::kAllGames, n);
                s->setString(k::kFreeRecord, k::kCurrentMode,
                             std::string(static_cast<size_t>(n % 4000), 'x'));
                if (n == 1)
                    (void)!::write(says[1], "s", 1);
                s->save();
                (void)!::write(says[1], "d", 1);
            }
        }
        ::close(says[1]);
        // Started; in the first rounds, one save done: the children have saved something.
        auto heard = [&](char what) {
            pollfd p{says[0], POLLIN, 0};
            for (char c; ::poll(&p, 1, 60000) == 1 && ::read(says[0], &c, 1) == 1;)
                if (c == what)
                    return true;
            return false;
        };
        const bool ready = heard(round < 3 ? 'd' : 's');
        if (ready && round >= 3)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(200, 6000)(moments)));
        ::kill(child, SIGKILL);
        ::close(says[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(ready) << "round " << round << ": the writer said nothing in a minute";
        ASSERT_TRUE(WIFSIGNALED(status));
        ValueMap r = root();
        ASSERT_EQ(r.size(), 21u) << "round " << round;
        for (int i = 0; i < k::kRecordCount; ++i) EXPECT_TRUE(r.count(SaveStore::recordName(i)));
        saved = saved || mk::intAt(r[SaveStore::recordName(k::kSettingsRecord)].asValueMap(),
                                   k::kAllGames) > 0;
    }
    EXPECT_TRUE(saved) << "the children did save";
    restart();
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
        ValueMap settings = root()[SaveStore::recordName(k::kSettingsRecord)].asValueMap();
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
