// SPDX-License-Identifier: MIT
#include "game/views/TotalsPanel.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/screen/Voice.h"
#include "game/text/Text.h"

using namespace mk;

namespace {

// Shows three lifetime figures as caption and value rows under a heading. init first has
// recomputeTotals add up the per-mode records and store the two sums in the settings record, then
// reads all three figures from that record, so the rows show what was just stored. Plays started
// is not summed here but read as it stands.
constexpr const char* kFont = "FGGenrokuMinchoKagerou2-Regular.ttf";

// The counts are 64-bit; a damaged record could still hold values whose sum does not fit, so
// the sum stops at the largest value instead of wrapping to a negative number.
std::int64_t sumOverModes(const SaveStore* store, const char* key) {
    std::int64_t sum = 0;
    for (int m = 0; m < catalog::kModeCount; ++m) {
        const std::int64_t v = store->getInt64(m, key);
        // The builtin leaves a wrapped value in sum on overflow, so that is dropped and a limit
        // returned. The sign of v gives the direction: only a positive v can push the sum past the
        // maximum.
        if (__builtin_add_overflow(sum, v, &sum))
            return v > 0 ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

}  // namespace

TotalsPanel* TotalsPanel::create() {
    return createNode<TotalsPanel>();
}

// Overwrites the old totals instead of adding to them, so repeated calls do not count a game
// twice.
void TotalsPanel::recomputeTotals(SaveStore* store) {
    using namespace savekey;
    store->setInt64(kSettingsRecord, kAllGames, sumOverModes(store, kTotalGames));
    store->setInt64(kSettingsRecord, kAllFreezes, sumOverModes(store, kFreezeCount));
}

bool TotalsPanel::init() {
    if (!Layer::init())
        return false;
    voice::say(text::tr("voice.stats"));
    using namespace savekey;
    store_ = SaveStore::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();

    Label* heading = Label::createWithTTF(text::tr("stats.heading"), "Hoefler Text.ttf", 48);
    heading->setPosition(288, 553);
    addChild(heading, 2);

    recomputeTotals(store_);

    struct Row {
        float y;
        std::string caption;
        std::string value;
    };
    const Row rows[] = {
        {492, text::tr("stats.allGames"),
         text::tr("stats.games", {std::to_string(store_->getInt64(kSettingsRecord, kAllGames))})},
        {446, text::tr("stats.allFreezes"),
         text::tr("stats.times", {std::to_string(store_->getInt64(kSettingsRecord, kAllFreezes))})},
        {400, text::tr("stats.playsStarted"),
         text::tr("stats.times",
                  {std::to_string(store_->getInt64(kSettingsRecord, kPlaysStarted))})},
    };
    for (const Row& row : rows) {
        Label* caption = Label::createWithTTF(row.caption, kFont, 28);
        // Captions grow right from x 44 and values end at x 532, both 244 points from the
        // heading's centre at 288, whatever the text length.
        caption->setAnchorPoint(Vec2(0.0f, 0.5f));
        caption->setPosition(44, row.y);
        addChild(caption, 2);
        Label* value = Label::createWithTTF(row.value, kFont, 28);
        value->setAnchorPoint(Vec2(1.0f, 0.5f));
        value->setPosition(532, row.y);
        addChild(value, 2);
    }
    return true;
}
