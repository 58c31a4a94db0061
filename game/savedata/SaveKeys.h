// SPDX-License-Identifier: MIT
#pragma once

// Record numbers and key names of the save file. The keys are the game's own Japanese phrases
// and must stay byte for byte as they are: they are what older save files hold.
namespace savekey {

inline constexpr int kRecordCount = 21;
inline constexpr int kFreeRecord = 0;
inline constexpr int kStepUpRecord = 18;
inline constexpr int kSettingsRecord = 19;
inline constexpr int kItemsRecord = 20;

// Every mode record (data_0 to data_18).
inline constexpr const char* kUnlocked = "解放";
inline constexpr const char* kTotalGames = "総回転数";
inline constexpr const char* kFreezeCount = "フリーズ回数";
inline constexpr const char* kShortest = "最短";
inline constexpr const char* kLongest = "最長";
inline constexpr const char* kGameCount = "ゲーム数";

// data_0 "現在のモード" is a string ("FREE" / "STEP-UP"); data_18 "現在のモード" is the step.
inline constexpr const char* kCurrentMode = "現在のモード";
inline constexpr const char* kFreeModeNormal = "FREE";
inline constexpr const char* kFreeModeStepUp = "STEP-UP";
// Its counters of the rare classes are the mode catalogue's (catalog::oddsId(id).freeCounter).

// data_18.
inline constexpr const char* kChallengeRunning = "遊戯中かどうか";
inline constexpr const char* kChallengeCount = "チャレンジ回数";
// Each step's clear counter is the catalogue's (catalog::stepClearCounter, ladderClearCounter).

// data_19, in the order the defaults are created.
inline constexpr const char* kGameMode = "ゲームモード";
inline constexpr const char* kAllGames = "総回転数";
inline constexpr const char* kAllFreezes = "総フリーズ回数";
inline constexpr const char* kPlaysStarted = "総遊戯開始回数";
inline constexpr const char* kVibration = "バイブ設定";
inline constexpr const char* kBgmVolume = "BGMボリューム";
inline constexpr const char* kSeVolume = "SEボリューム";
inline constexpr const char* kLeverSetting = "現在のレバー設定";  // a LeverSetting
inline constexpr const char* kAutoTurbo = "オートターボBOOL";
inline constexpr const char* kAutoTurboStock = "オートレバーターボ残量";
inline constexpr const char* kLastLogin = "最終ログイン時間";  // Unix seconds, 64-bit
inline constexpr const char* kDrawnOddsId = "引いた確率の一時保存場所";
inline constexpr const char* kDrawnGames = "引いたゲーム数の一時保存場所";
inline constexpr const char* kBackKeyEnabled = "Androidバックボタン";
// Added later, so older files lack them: a missing language is Japanese (what those files were
// played in), a missing flash setting is off. A fresh file holds them only where the system's
// preferences chose something else, so a Japanese first start writes the same file as before.
inline constexpr const char* kLanguage = "言語";  // a catalogue code: "ja", "en"
inline constexpr const char* kReduceFlashes = "フラッシュ軽減";
inline constexpr const char* kTricks[5] = {"Tricks_00", "Tricks_01", "Tricks_02", "Tricks_03",
                                           "Tricks_04"};

// data_20, the unlock items, each an ItemState.
inline constexpr const char* kItemLever5 = "「オートレバー5」";
inline constexpr const char* kItemLever10 = "「オートレバー10」";
inline constexpr const char* kItemLever100 = "「オートレバー100」";
inline constexpr const char* kItemLeverEndless = "「オートレバー∞」";
inline constexpr const char* kItemTurboEndless = "「オートターボ∞」";
inline constexpr const char* kItemStepUp = "「STEP-UPモード」";
inline constexpr const char* kItemModes2To512 = "「1/2~512モード」";
inline constexpr const char* kItemModes1024To4096 = "「1/1024~4096モード」";
inline constexpr const char* kItemMode8192 = "「1/8192モード」";
inline constexpr const char* kItemMode16384 = "「1/16384モード」";
inline constexpr const char* kItemMode32768 = "「1/32768モード」";
inline constexpr const char* kItemMode65536 = "「1/65536モード」";
inline constexpr const char* kItemMode98304 = "「1/98304モード」";

// Every item in creation order, which is also the order newly obtained items are announced in.
inline constexpr const char* kItems[13] = {
    kItemLever5,    kItemLever10,     kItemLever100,        kItemLeverEndless, kItemTurboEndless,
    kItemStepUp,    kItemModes2To512, kItemModes1024To4096, kItemMode8192,     kItemMode16384,
    kItemMode32768, kItemMode65536,   kItemMode98304,
};

}  // namespace savekey

// What "現在のレバー設定" holds: how many games one press of the lever plays.
enum class LeverSetting : int {
    OneGame = 0,
    FiveGames = 1,
    TenGames = 2,
    HundredGames = 3,
    Endless = 4,       // games while the lever is held, at the slower pace
    TurboEndless = 5,  // games while the lever is held, at the full pace
};

// What data_20 holds for an item.
enum class ItemState : int {
    Missing = 0,
    Earned = 1,     // obtained; its announcement not queued yet
    Announced = 2,  // queued for its announcement (or shown already)
};
