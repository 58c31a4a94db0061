// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/core/Scheduler.h"
#include "game/savedata/SaveKeys.h"

// The process-wide store of everything the game remembers: 21 records (data_0 to data_20)
// kept in memory and written to "Data_Mode.plist" in the writable directory at the game's
// save points. Records 0 to 18 belong to the modes, 19 holds settings and play state, 20 the
// unlock items (see SaveKeys.h for the keys).
class SaveStore {
public:
    // Creates the store on first use and runs init(); never destroyed.
    static SaveStore* getInstance();
    // Drops the instance so that the next getInstance() starts afresh (tests that point the
    // writable directory at a new folder each time).
    static void resetForTests();

    virtual ~SaveStore() = default;

    // Loads the save file, or sets an unusable one aside and writes the defaults.
    virtual bool init();
    // True (and the records loaded) when the save file holds records of ours; damaged parts
    // and missing records are read as their defaults.
    bool openExisting();
    // A save is a few kilobytes: files beyond these are not saves and are set aside unread.
    static constexpr unsigned long long kMaxFileBytes = 1024 * 1024;
    static constexpr size_t kMaxKeys = 4096;
    // Writes the 21 default records as the save file, then loads it.
    void writeDefaults();
    // Reads the file's records data_0 .. data_20 by name into `records`.
    void Load();
    // Writes every record; returns false (and keeps the previous file) when the write fails.
    bool save();

    // Every change reaches the file without waiting for a save point, so that a crash or a
    // power cut loses little: what the player earns or sets (a bonus, a setting, an unlock, a
    // stock granted) within kSoonSeconds of the change, the games played within kPlaySeconds.
    // The setters note each change; advanceSaveClock() is driven every frame by the timer
    // startAutosave() installs, and writes once a change is due.
    static constexpr double kSoonSeconds = 0.5;
    static constexpr double kPlaySeconds = 30;
    // After a failed write the next try waits this long, so a read-only folder is not hammered.
    static constexpr double kRetrySeconds = 5;
    enum class Change { Soon, Play };
    void noteChange(Change kind);
    void advanceSaveClock(double seconds);
    bool hasUnsavedChanges() const { return due_ >= 0; }
    // Seconds until the pending change is written, or -1 when nothing is pending.
    double secondsUntilSave() const { return due_ < 0 ? -1 : due_ - clock_; }
    static void startAutosave(mk::Scheduler& scheduler);

    // Full path of the save file, and its name in the data folder.
    static std::string filePath();
    static constexpr const char* kFileName = "Data_Mode.plist";
    // A record's name in the file: "data_0" to "data_20".
    static std::string recordName(int index);
    // The default record i, as a first start writes it.
    static mk::ValueMap defaultRecord(int index);

    // Typed access by record number and key. Reads never insert a key and read a missing
    // record or key as 0, false or "". Writes to a record beyond the loaded ones add empty
    // records up to it, so a short file can never be written past its end.
    int getInt(int record, const std::string& key) const;
    std::int64_t getInt64(int record, const std::string& key) const;
    bool getBool(int record, const std::string& key) const;
    std::string getString(int record, const std::string& key) const;
    void setInt(int record, const std::string& key, int value);
    void setInt64(int record, const std::string& key, std::int64_t value);
    void setBool(int record, const std::string& key, bool value);
    void setString(int record, const std::string& key, const std::string& value);
    // The typed values of record 19's lever setting and data_20's items.
    LeverSetting leverSetting() const;
    void setLeverSetting(LeverSetting setting);
    ItemState itemState(const std::string& item) const;
    void setItemState(const std::string& item, ItemState state);

    // The record itself, for code that walks its keys; created empty when absent.
    mk::ValueMap& record(int index);
    const mk::ValueMap& record(int index) const;

    std::vector<mk::ValueMap> records;
    // Unlock items (keys of data_20) waiting for their announcement, oldest first; not saved.
    std::vector<std::string> releaseList;
    // Removes the front entry once its announcement has closed; nothing when the list is empty.
    void dropAnnounced() {
        if (!releaseList.empty())
            releaseList.erase(releaseList.begin());
    }

protected:
    SaveStore() = default;

private:
    // How urgent a write of this key is: counters that every game moves wait for kPlaySeconds.
    static Change changeKind(int record, const std::string& key, const mk::Value& before,
                             const mk::Value& after);
    void set(int record, const std::string& key, mk::Value value);
    double clock_ = 0;
    double due_ = -1;
    static void firstStartChoices(mk::ValueMap& settings);
    bool loadRecords(const mk::ValueMap& root);
    bool damaged_ = false;
    void repairRanges();
    void setAsideUnreadableFile();
    void removeLeftoverTempFiles();
};
