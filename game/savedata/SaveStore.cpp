// SPDX-License-Identifier: MIT
#include "game/savedata/SaveStore.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/core/Seams.h"
#include "engine/io/FileUtils.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/text/Text.h"

namespace {

std::unique_ptr<SaveStore>& instanceSlot() {
    static std::unique_ptr<SaveStore> instance;
    return instance;
}

const mk::ValueMap kEmptyRecord;

}  // namespace

std::string SaveStore::recordName(int index) {
    return "data_" + std::to_string(index);
}

SaveStore* SaveStore::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new SaveStore());
        slot->init();
    }
    return slot.get();
}

void SaveStore::resetForTests() {
    instanceSlot().reset();
}

std::string SaveStore::filePath() {
    return mk::FileUtils::getInstance().getWritablePath() + SaveStore::kFileName;
}

bool SaveStore::init() {
    removeLeftoverTempFiles();
    if (!openExisting()) {
        setAsideUnreadableFile();
        writeDefaults();
    } else if (damaged_) {
        // What was usable is loaded; the file as it was is kept for recovery by hand and the
        // repaired records replace it.
        setAsideUnreadableFile();
        save();
    }
    damaged_ = false;
    return true;
}

// A save cut short by a killed process leaves its temporary file beside the save file (the
// save file itself is intact: it is replaced only by a finished rename). Those of processes
// that are gone are removed; a live one belongs to a save still running elsewhere.
void SaveStore::removeLeftoverTempFiles() {
    namespace fs = std::filesystem;
    const fs::path save(filePath());
    const std::string prefix = save.filename().string() + ".tmp";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(save.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // "<pid>", or "<pid>-<n>" when that name was taken.
        std::string digits = name.substr(prefix.size());
        if (const size_t dash = digits.find('-'); dash != std::string::npos) {
            const std::string n = digits.substr(dash + 1);
            if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos)
                continue;
            digits.resize(dash);
        }
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
            fs::remove(entry.path(), ec);
    }
}

bool SaveStore::openExisting() {
    namespace fs = std::filesystem;
    const std::string path = filePath();
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    if (!ec && bytes > kMaxFileBytes) {
        // Not a save of this game (one is a few kilobytes): loading it would only cost memory
        // and write it back at every save.
        std::fprintf(stderr,
                     "movrik-kota: save file %s is %llu bytes, more than a save can be (%llu); "
                     "it is not loaded\n",
                     path.c_str(), static_cast<unsigned long long>(bytes),
                     static_cast<unsigned long long>(kMaxFileBytes));
        return false;
    }
    mk::ValueMap root = mk::FileUtils::getInstance().getValueMapFromFile(path);
    return loadRecords(root);  // read once: what the reader says about the file is said once
}

// A file we cannot use is about to be replaced by defaults. Keep it under a time-stamped name
// so the player's progress can still be recovered by hand.
void SaveStore::setAsideUnreadableFile() {
    namespace fs = std::filesystem;
    const std::string path = filePath();
    std::error_code ec;
    if (!fs::exists(path, ec))
        return;
    std::time_t now = static_cast<std::time_t>(mk::seams().unixSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".bad-" + stamp;
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".bad-" + stamp + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec)
        std::fprintf(stderr, "movrik-kota: cannot set aside unreadable save file %s: %s\n",
                     path.c_str(), ec.message().c_str());
    else
        std::fprintf(stderr, "movrik-kota: unreadable save file kept as %s\n", aside.c_str());
}

mk::ValueMap SaveStore::defaultRecord(int index) {
    using namespace savekey;
    mk::ValueMap r;
    if (index >= 0 && index <= kStepUpRecord) {
        r[kUnlocked] = index == kFreeRecord ? 1 : 0;
        for (const char* k : {kTotalGames, kFreezeCount, kShortest, kLongest, kGameCount}) r[k] = 0;
    }
    if (index == kFreeRecord) {
        r[kCurrentMode] = kFreeModeNormal;
        for (const int id : catalog::kFreeClassOddsIds)
            r[std::string(catalog::oddsId(id).freeCounter)] = 0;
    } else if (index == kStepUpRecord) {
        r[kCurrentMode] = 0;
        r[kChallengeRunning] = 0;
        r[kChallengeCount] = 0;
        for (const auto& st : catalog::kSteps) r[std::string(st.clearCounter)] = 0;
    } else if (index == kSettingsRecord) {
        for (const char* k : {kGameMode, kAllGames, kAllFreezes, kPlaysStarted, kLeverSetting,
                              kAutoTurbo, kAutoTurboStock, kLastLogin, kDrawnOddsId, kDrawnGames})
            r[k] = 0;
        r[kVibration] = 1;
        r[kBgmVolume] = 5;
        r[kSeVolume] = 5;
        r[kBackKeyEnabled] = true;
        for (const char* k : kTricks) r[k] = true;
    } else if (index == kItemsRecord) {
        for (const char* k : kItems) r[k] = 0;
    }
    return r;
}

// What the player's system asks for, taken once: later starts keep what is saved.
void SaveStore::firstStartChoices(mk::ValueMap& settings) {
    const auto& system = mk::seams();
    const std::string language = text::fromPreferences(
        system.preferredLanguages ? system.preferredLanguages() : std::vector<std::string>());
    if (language != text::kDefaultLanguage)
        settings[savekey::kLanguage] = language;
    if (system.prefersReducedMotion && system.prefersReducedMotion())
        settings[savekey::kReduceFlashes] = true;
}

void SaveStore::writeDefaults() {
    mk::ValueMap root;
    for (int i = 0; i < savekey::kRecordCount; ++i) root[recordName(i)] = defaultRecord(i);
    firstStartChoices(root[recordName(savekey::kSettingsRecord)].asValueMap());
    mk::FileUtils::getInstance().writeValueMapToFile(root, filePath());
    Load();
    // Nothing could be written (full disk, read-only folder): play on with the defaults in
    // memory rather than with no records at all.
    if (records.empty()) {
        for (int i = 0; i < savekey::kRecordCount; ++i) records.push_back(defaultRecord(i));
        firstStartChoices(records[savekey::kSettingsRecord]);
    }
}

void SaveStore::Load() {
    loadRecords(mk::FileUtils::getInstance().getValueMapFromFile(filePath()));
}

namespace {

// Numbers and flags stand in for each other (a flag reads as 0 or 1); text is only text.
bool sameKind(const mk::Value& expected, const mk::Value& v) {
    using T = mk::Value::Type;
    const bool number = v.type() == T::Integer || v.type() == T::Boolean || v.type() == T::Float;
    return expected.type() == T::String ? v.type() == T::String : number;
}

std::string joined(const std::vector<std::string>& parts, size_t most) {
    std::string out;
    for (size_t i = 0; i < parts.size() && i < most; ++i) out += (i ? ", " : "") + parts[i];
    if (parts.size() > most)
        out += " and " + std::to_string(parts.size() - most) + " more";
    return out;
}

}  // namespace

// Each record is read by its own name, so one missing never hides those after it. A record
// of the wrong shape, a value of the wrong type or an entry that is no record of ours marks
// the file as damaged: what is usable is kept, the rest starts from its defaults. Keys
// missing from a record get their defaults too (a missing setting would otherwise read as 0:
// the music at volume 0). False when nothing in the root is a record of ours.
bool SaveStore::loadRecords(const mk::ValueMap& root) {
    using namespace savekey;
    std::vector<std::string> missing, damage;
    std::vector<mk::ValueMap> loaded;
    bool any = false;
    size_t keys = 0;
    for (int i = 0; i < kRecordCount; ++i) {
        const mk::ValueMap defaults = defaultRecord(i);
        auto it = root.find(recordName(i));
        if (it == root.end()) {
            missing.push_back(recordName(i));
            loaded.push_back(defaults);
            continue;
        }
        if (it->second.type() != mk::Value::Type::Map) {
            damage.push_back(recordName(i) + " is not a dictionary");
            loaded.push_back(defaults);
            continue;
        }
        any = true;
        mk::ValueMap r = it->second.asValueMap();
        keys += r.size();
        for (const auto& [key, value] : defaults) {
            auto have = r.find(key);
            if (have == r.end()) {
                r[key] = value;
            } else if (!sameKind(value, have->second)) {
                damage.push_back(recordName(i) + " " + key + " has the wrong type");
                have->second = value;
            }
        }
        loaded.push_back(std::move(r));
    }
    for (const auto& [key, value] : root) {
        bool ours = false;
        for (int i = 0; i < kRecordCount && !ours; ++i) ours = key == recordName(i);
        if (!ours)
            damage.push_back("'" + key + "' is no record of a save");
    }
    const std::string path = filePath();
    if (!any || keys > kMaxKeys) {
        if (any)
            std::fprintf(stderr,
                         "movrik-kota: save file %s holds %zu keys, more than a save can (%zu); "
                         "it is not loaded\n",
                         path.c_str(), keys, kMaxKeys);
        return false;
    }
    if (!missing.empty())
        std::fprintf(stderr, "movrik-kota: save file %s: %s %s missing; %s from the defaults\n",
                     path.c_str(), joined(missing, 21).c_str(),
                     missing.size() == 1 ? "was" : "were",
                     missing.size() == 1 ? "it starts" : "they start");
    if (!damage.empty())
        std::fprintf(stderr,
                     "movrik-kota: save file %s is damaged (%s); the rest is kept and the damaged "
                     "part starts from the defaults\n",
                     path.c_str(), joined(damage, 3).c_str());
    damaged_ = !damage.empty();
    records = std::move(loaded);
    repairRanges();
    return true;
}

// Several values index tables (modes, steps, lever settings, volume steps, odds ids). A file
// edited by hand or damaged in a way that still parses could hold anything there; put such
// values back to their defaults here, once, so no reader has to check. Missing keys stay
// missing.
void SaveStore::repairRanges() {
    using namespace savekey;
    struct Rule {
        int record;
        const char* key;
        std::int64_t lo, hi;
        int fallback;
    };
    const Rule rules[] = {
        {kSettingsRecord, kGameMode, 0, catalog::kModeCount - 1, 0},
        {kStepUpRecord, kCurrentMode, 0, catalog::kStepCount - 1, 0},
        {kSettingsRecord, kLeverSetting, 0, 5, 0},
        {kSettingsRecord, kBgmVolume, 0, 10, 5},
        {kSettingsRecord, kSeVolume, 0, 10, 5},
        {kSettingsRecord, kDrawnOddsId, 0, catalog::kOddsIdMax, 0},
    };
    for (const Rule& r : rules) {
        if (r.record >= static_cast<int>(records.size()))
            continue;
        auto it = records[r.record].find(r.key);
        if (it == records[r.record].end())
            continue;
        const mk::Value& v = it->second;
        std::int64_t x = v.asInt64();
        bool numeric = v.type() == mk::Value::Type::Integer ||
                       v.type() == mk::Value::Type::Boolean || v.type() == mk::Value::Type::Float;
        if (numeric && x >= r.lo && x <= r.hi && v.type() == mk::Value::Type::Integer)
            continue;
        if (numeric && x >= r.lo && x <= r.hi) {
            it->second = mk::Value(static_cast<int>(x));  // keep the number, store it as integer
            continue;
        }
        std::fprintf(stderr, "movrik-kota: save value data_%d %s out of range, reset to %d\n",
                     r.record, r.key, r.fallback);
        it->second = mk::Value(r.fallback);
    }
}

bool SaveStore::save() {
    mk::ValueMap root;
    for (size_t i = 0; i < records.size(); ++i) root[recordName(static_cast<int>(i))] = records[i];
    const bool ok = mk::FileUtils::getInstance().writeValueMapToFile(root, filePath());
    if (ok)
        due_ = -1;
    return ok;
}

const mk::ValueMap& SaveStore::record(int index) const {
    if (index < 0 || index >= static_cast<int>(records.size()))
        return kEmptyRecord;
    return records[static_cast<size_t>(index)];
}

mk::ValueMap& SaveStore::record(int index) {
    if (index < 0)
        index = 0;  // no caller passes one; never index before the first record
    if (index >= static_cast<int>(records.size()))
        records.resize(static_cast<size_t>(index) + 1);
    return records[static_cast<size_t>(index)];
}

int SaveStore::getInt(int r, const std::string& key) const {
    return mk::intAt(record(r), key);
}
std::int64_t SaveStore::getInt64(int r, const std::string& key) const {
    return mk::int64At(record(r), key);
}
bool SaveStore::getBool(int r, const std::string& key) const {
    return mk::boolAt(record(r), key);
}
std::string SaveStore::getString(int r, const std::string& key) const {
    return mk::stringAt(record(r), key);
}
void SaveStore::setInt(int r, const std::string& key, int value) {
    set(r, key, mk::Value(value));
}
void SaveStore::setInt64(int r, const std::string& key, std::int64_t value) {
    set(r, key, mk::Value(static_cast<long long>(value)));
}
LeverSetting SaveStore::leverSetting() const {
    return static_cast<LeverSetting>(getInt(savekey::kSettingsRecord, savekey::kLeverSetting));
}
void SaveStore::setLeverSetting(LeverSetting setting) {
    setInt(savekey::kSettingsRecord, savekey::kLeverSetting, static_cast<int>(setting));
}
ItemState SaveStore::itemState(const std::string& item) const {
    return static_cast<ItemState>(getInt(savekey::kItemsRecord, item));
}
void SaveStore::setItemState(const std::string& item, ItemState state) {
    setInt(savekey::kItemsRecord, item, static_cast<int>(state));
}

void SaveStore::setBool(int r, const std::string& key, bool value) {
    set(r, key, mk::Value(value));
}
void SaveStore::setString(int r, const std::string& key, const std::string& value) {
    set(r, key, mk::Value(value));
}

void SaveStore::set(int r, const std::string& key, mk::Value value) {
    mk::ValueMap& rec = record(r);
    auto it = rec.find(key);
    if (it != rec.end() && it->second == value && it->second.type() == value.type())
        return;  // the same value again is no change to write
    const mk::Value before = it == rec.end() ? mk::Value() : it->second;
    noteChange(changeKind(r, key, before, value));
    rec[key] = std::move(value);
}

SaveStore::Change SaveStore::changeKind(int r, const std::string& key, const mk::Value& before,
                                        const mk::Value& after) {
    using namespace savekey;
    // The per-game counters, the last draw's note and the back key's state move with every
    // game or screen; the play that moves them is what the periodic write keeps.
    if (r >= 0 && r <= kStepUpRecord && (key == kTotalGames || key == kGameCount))
        return Change::Play;
    if (r == kSettingsRecord && (key == kAllGames || key == kPlaysStarted || key == kDrawnOddsId ||
                                 key == kDrawnGames || key == kBackKeyEnabled))
        return Change::Play;
    // Auto-turbo spends its stock one game at a time; a stock granted is earned.
    if (r == kSettingsRecord && key == kAutoTurboStock && after.asInt64() < before.asInt64())
        return Change::Play;
    return Change::Soon;
}

void SaveStore::noteChange(Change kind) {
    const double due = clock_ + (kind == Change::Soon ? kSoonSeconds : kPlaySeconds);
    if (due_ < 0 || due < due_)
        due_ = due;
}

void SaveStore::advanceSaveClock(double seconds) {
    clock_ += seconds;
    if (due_ < 0 || clock_ < due_)
        return;
    if (!save())
        due_ = clock_ + kRetrySeconds;
}

void SaveStore::startAutosave(mk::Scheduler& scheduler) {
    // Keyed on no node: it outlives every scene, and a second launch replaces it.
    scheduler.schedule([](float dt) { getInstance()->advanceSaveClock(dt); }, nullptr, 0, false,
                       "SaveStore.autosave");
}
