// SPDX-License-Identifier: MIT
#include "game/savedata/UnlockRules.h"

#include <string>

#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"

namespace {

using namespace savekey;

// Mode ids first to last; empty (no test, nothing to open) by default.
struct ModeRange {
    int first = 1;
    int last = 0;
};

constexpr int kNoClass = 0;

// One rule: every condition must hold and the item must still be missing (tested last); then
// the modes open and the item is obtained.
struct Rule {
    const char* item;
    ModeRange allOpen;     // every one of these modes unlocked ("解放" exactly 1)
    ModeRange frozeInAll;  // at least one freeze in every one of these modes
    bool ladderCleared;    // the whole STEP-UP ladder completed at least once
    int freeClass;         // a Free-mode freeze of the rare class of this odds id
    ModeRange opens;
};

// In the order they are evaluated; each rule sees what the rules above it changed. The first
// runs before any rule opens a mode, so the call that opens the last locked mode grants its
// item only on the next call. The 1/1024 to 4096 modes ask for the four rarest fixed modes
// below 1/98304, which does not take part.
// clang-format off
const Rule kRules[] = {
    // item                 all open  froze in all  ladder  free class  opens
    //                                                          (odds id)
    {kItemLever100,         {1, 18},  {},           false,  kNoClass,   {}},
    {kItemLeverEndless,     {},       {17, 17},     false,  kNoClass,   {}},
    {kItemTurboEndless,     {},       {0, 17},      true,   kNoClass,   {}},
    {kItemStepUp,           {},       {},           true,   kNoClass,   {18, 18}},
    {kItemModes2To512,      {},       {},           true,   kNoClass,   {1, 9}},
    {kItemModes1024To4096,  {},       {13, 16},     false,  kNoClass,   {10, 12}},
    {kItemMode8192,         {},       {},           false,  13,         {13, 13}},
    {kItemMode16384,        {},       {},           false,  14,         {14, 14}},
    {kItemMode32768,        {},       {},           false,  15,         {15, 15}},
    {kItemMode65536,        {},       {},           false,  16,         {16, 16}},
    {kItemMode98304,        {},       {},           false,  17,         {17, 17}},
};
// clang-format on

bool holds(const SaveStore& s, const Rule& rule) {
    for (int m = rule.allOpen.first; m <= rule.allOpen.last; ++m)
        if (s.getInt(m, kUnlocked) != 1)
            return false;
    for (int m = rule.frozeInAll.first; m <= rule.frozeInAll.last; ++m)
        if (s.getInt64(m, kFreezeCount) < 1)
            return false;
    if (rule.ladderCleared &&
        s.getInt64(kStepUpRecord, std::string(catalog::ladderClearCounter())) < 1)
        return false;
    if (rule.freeClass != kNoClass &&
        s.getInt64(kFreeRecord, std::string(catalog::oddsId(rule.freeClass).freeCounter)) < 1)
        return false;
    return s.itemState(rule.item) == ItemState::Missing;
}

}  // namespace

namespace unlock {

void evaluate(SaveStore& s) {
    for (const Rule& rule : kRules) {
        if (!holds(s, rule))
            continue;
        for (int m = rule.opens.first; m <= rule.opens.last; ++m) s.setInt(m, kUnlocked, 1);
        s.setItemState(rule.item, ItemState::Earned);
    }
    // Items granted elsewhere wait as earned too and are queued here with the rest.
    for (const char* key : kItems) {
        if (s.itemState(key) == ItemState::Earned) {
            s.setItemState(key, ItemState::Announced);
            s.releaseList.emplace_back(key);
        }
    }
}

bool hasPending(const SaveStore& s) {
    return !s.releaseList.empty();
}

void grant(SaveStore& s, const char* item) {
    if (s.itemState(item) == ItemState::Missing)
        s.setItemState(item, ItemState::Earned);
}

void grantStepUpAfterChallenges(SaveStore& s) {
    if (s.getInt64(kStepUpRecord, kChallengeCount) > 2 &&
        s.itemState(kItemStepUp) == ItemState::Missing) {
        s.setInt(kStepUpRecord, kUnlocked, 1);
        s.setItemState(kItemStepUp, ItemState::Earned);
    }
}

}  // namespace unlock
