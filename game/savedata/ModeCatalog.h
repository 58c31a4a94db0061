// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "game/savedata/SaveKeys.h"

// The 19 modes, the STEP-UP ladder and the odds ids a freeze stores. Other parts of the game
// look these up here instead of repeating the numbers.
namespace catalog {

inline constexpr int kModeCount = 19;
inline constexpr int kFreeMode = 0;
inline constexpr int kMode98304 = 17;
inline constexpr int kStepUpMode = 18;
inline constexpr int kStepCount = 9;
inline constexpr int kOddsIdMin = 1;
inline constexpr int kOddsIdMax = 17;

struct ModeInfo {
    int id;
    // 2^id for the fixed modes, 98304 for mode 17; 0 where the odds are not one number
    // (Free mixes classes, STEP-UP goes by step).
    int oddsDenominator;
    std::string_view panelTitle;
    std::string_view playLabel;   // empty for STEP-UP: the step decides
    std::string_view titleLabel;  // empty for STEP-UP: the step decides
    std::string_view unlockItem;  // empty for Free, which is always unlocked
};

inline constexpr std::array<ModeInfo, kModeCount> kModes{{
    {0, 0, "FREE MODE", "Free", "Mode : Free", ""},
    {1, 2, "1/2", "1/2", "Mode : 1/2", savekey::kItemModes2To512},
    {2, 4, "1/4", "1/4", "Mode : 1/4", savekey::kItemModes2To512},
    {3, 8, "1/8", "1/8", "Mode : 1/8", savekey::kItemModes2To512},
    {4, 16, "1/16", "1/16", "Mode : 1/16", savekey::kItemModes2To512},
    {5, 32, "1/32", "1/32", "Mode : 1/32", savekey::kItemModes2To512},
    {6, 64, "1/64", "1/64", "Mode : 1/64", savekey::kItemModes2To512},
    {7, 128, "1/128", "1/128", "Mode : 1/128", savekey::kItemModes2To512},
    {8, 256, "1/256", "1/256", "Mode : 1/256", savekey::kItemModes2To512},
    {9, 512, "1/512", "1/512", "Mode : 1/512", savekey::kItemModes2To512},
    {10, 1024, "1/1024", "1/1024", "Mode : 1/1024", savekey::kItemModes1024To4096},
    {11, 2048, "1/2048", "1/2048", "Mode : 1/2048", savekey::kItemModes1024To4096},
    {12, 4096, "1/4096", "1/4096", "Mode : 1/4096", savekey::kItemModes1024To4096},
    {13, 8192, "1/8192", "1/8192", "Mode : 1/8192", savekey::kItemMode8192},
    {14, 16384, "1/16384", "1/16384", "Mode : 1/16384", savekey::kItemMode16384},
    {15, 32768, "1/32768", "1/32768", "Mode : 1/32768", savekey::kItemMode32768},
    {16, 65536, "1/65536", "1/65536", "Mode : 1/65536", savekey::kItemMode65536},
    {17, 98304, "1/98304", "1/98304", "Mode : 1/98304", savekey::kItemMode98304},
    {18, 0, "STEP-UP MODE", "", "", savekey::kItemStepUp},
}};

struct StepInfo {
    int step;
    int odds;                       // the step is a 1/odds draw ...
    int limit;                      // ... within this many games (the same number)
    int oddsId;                     // stored by a freeze that clears the step: 9 - step
    std::string_view clearCounter;  // key in data_18
    std::string_view playLabelStepUp;
    std::string_view playLabelFree;  // the challenge offered from Free mode
    std::string_view titleLabelStepUp;
    std::string_view titleLabelFree;
    std::string_view music;
};

inline constexpr std::array<StepInfo, kStepCount> kSteps{{
    {0, 512, 512, 9, "1/512クリア回数", "STEP-UP 1/512", "Free 1/512", "Mode : STEP-UP 1/512",
     "Mode : Free 1/512", "mission01"},
    {1, 256, 256, 8, "1/256クリア回数", "STEP-UP 1/256", "Free 1/256", "Mode : STEP-UP 1/256",
     "Mode : Free 1/256", "mission01"},
    {2, 128, 128, 7, "1/128クリア回数", "STEP-UP 1/128", "Free 1/128", "Mode : STEP-UP 1/128",
     "Mode : Free 1/128", "mission01"},
    {3, 64, 64, 6, "1/64クリア回数", "STEP-UP 1/64", "Free 1/64", "Mode : STEP-UP 1/64",
     "Mode : Free 1/64", "mission02"},
    {4, 32, 32, 5, "1/32クリア回数", "STEP-UP 1/32", "Free 1/32", "Mode : STEP-UP 1/32",
     "Mode : Free 1/32", "mission02"},
    {5, 16, 16, 4, "1/16クリア回数", "STEP-UP 1/16", "Free 1/16", "Mode : STEP-UP 1/16",
     "Mode : Free 1/16", "mission02"},
    {6, 8, 8, 3, "1/8クリア回数", "STEP-UP 1/8", "Free 1/8", "Mode : STEP-UP 1/8",
     "Mode : Free 1/8", "mission02"},
    {7, 4, 4, 2, "1/4クリア回数", "STEP-UP 1/4", "Free 1/4", "Mode : STEP-UP 1/4",
     "Mode : Free 1/4", "mission03"},
    {8, 2, 2, 1, "1/2クリア回数", "STEP-UP 1/2", "Free 1/2", "Mode : STEP-UP 1/2",
     "Mode : Free 1/2", "mission03"},
}};

struct OddsIdInfo {
    int id;
    int denominator;
    std::string_view freeCounter;  // data_0 counter a Free-mode freeze advances; empty for none
    std::string_view telop;        // empty: one of "Telop_0.png" to "Telop_7.png" at random
    std::string_view resultMusic;
};

// Index = odds id. Entry 0 stands for no odds id, so that the table reads by id and a bad id
// reads it: no counter, a random telop and the usual result music.
inline constexpr std::array<OddsIdInfo, kOddsIdMax + 1> kOddsIds{{
    {0, 0, "", "", "result01"},
    {1, 2, "", "Telop_12.png", "result02"},
    {2, 4, "", "", "result01"},
    {3, 8, "", "", "result01"},
    {4, 16, "", "", "result01"},
    {5, 32, "", "", "result01"},
    {6, 64, "", "", "result01"},
    {7, 128, "", "Telop_128.png", "result01"},
    {8, 256, "", "", "result01"},
    {9, 512, "", "", "result01"},
    {10, 1024, "", "", "result01"},
    {11, 2048, "", "", "result01"},
    {12, 4096, "", "", "result01"},
    {13, 8192, "1/8192", "", "result01"},
    {14, 16384, "1/16384", "Telop_16384.png", "result01"},
    {15, 32768, "1/32768", "", "result01"},
    {16, 65536, "1/65536", "", "result01"},
    {17, 98304, "1/98304", "Telop_98304.png", "result01"},
}};

constexpr bool isModeId(int id) {
    return id >= 0 && id < kModeCount;
}
constexpr bool isStep(int s) {
    return s >= 0 && s < kStepCount;
}
constexpr bool isOddsId(int id) {
    return id >= kOddsIdMin && id <= kOddsIdMax;
}

// Lookups fall back to mode 0, step 0 or an empty entry for an id out of range, so a bad
// value can never read past a table.
constexpr const ModeInfo& mode(int id) {
    return kModes[isModeId(id) ? id : 0];
}
constexpr const StepInfo& step(int s) {
    return kSteps[isStep(s) ? s : 0];
}
constexpr const OddsIdInfo& oddsId(int id) {
    return kOddsIds[isOddsId(id) ? id : 0];
}

// A mode's record index is its id: data_0 to data_18.
constexpr int recordIndex(int modeId) {
    return modeId;
}
constexpr int modeOddsDenominator(int id) {
    return mode(id).oddsDenominator;
}
constexpr std::string_view unlockItem(int id) {
    return mode(id).unlockItem;
}
constexpr int stepOdds(int s) {
    return step(s).odds;
}
constexpr int stepLimit(int s) {
    return step(s).limit;
}
constexpr int stepOddsId(int s) {
    return step(s).oddsId;
}
constexpr std::string_view stepClearCounter(int s) {
    return step(s).clearCounter;
}
constexpr int oddsIdDenominator(int id) {
    return oddsId(id).denominator;
}
// data_18's count of completed ladders is the last step's clear counter.
constexpr std::string_view ladderClearCounter() {
    return stepClearCounter(kStepCount - 1);
}

// The odds ids of Free mode's rare classes, the ones with a counter in data_0, rarest last.
inline constexpr std::array<int, 5> kFreeClassOddsIds = [] {
    std::array<int, 5> ids{};
    std::size_t n = 0;
    for (const OddsIdInfo& o : kOddsIds)
        if (!o.freeCounter.empty() && n < ids.size())
            ids[n++] = o.id;
    return ids;
}();

// Labels as the game scene and the title show them; for STEP-UP the step decides, in the
// "Free 1/512" form while the challenge was offered from Free mode.
constexpr std::string_view playLabel(int modeId, int stepIndex, bool challengeFromFree) {
    if (modeId != kStepUpMode)
        return mode(modeId).playLabel;
    return challengeFromFree ? step(stepIndex).playLabelFree : step(stepIndex).playLabelStepUp;
}
constexpr std::string_view titleLabel(int modeId, int stepIndex, bool challengeFromFree) {
    if (modeId != kStepUpMode)
        return mode(modeId).titleLabel;
    return challengeFromFree ? step(stepIndex).titleLabelFree : step(stepIndex).titleLabelStepUp;
}

// Consistency the rest of the game relies on, checked once at compile time.
constexpr bool tablesAreConsistent() {
    for (int i = 0; i < kModeCount; ++i)
        if (kModes[i].id != i)
            return false;
    for (int m = 1; m <= 16; ++m)
        if (kModes[m].oddsDenominator != (1 << m) || kOddsIds[m].denominator != (1 << m))
            return false;
    for (int s = 0; s < kStepCount; ++s) {
        const StepInfo& st = kSteps[s];
        if (st.step != s || st.odds != st.limit || st.oddsId != 9 - s ||
            st.odds != kOddsIds[st.oddsId].denominator)
            return false;
    }
    int freeClasses = 0;
    for (const OddsIdInfo& o : kOddsIds) freeClasses += o.freeCounter.empty() ? 0 : 1;
    return kOddsIds[17].denominator == 98304 && freeClasses == 5;
}
static_assert(tablesAreConsistent());

}  // namespace catalog
