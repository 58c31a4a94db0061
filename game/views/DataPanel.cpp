/*
 * Sums the per-mode counters into lifetime totals, writes them to the settings record, and draws
 * three caption and value rows under a heading. The rows read the totals back from that record
 * rather than taking the sums directly, so init() has to recompute before it builds them. The
 * count of plays started is not a sum; it is shown as the record holds it.
 */
#include "game/views/DataPanel.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"
#include "game/text/Text.h"

using namespace mk;

namespace {

constexpr const char* kFont = "FGGenrokuMinchoKagerou2-Regular.ttf";

// The totals are stored as 32-bit integers; years of play at turbo speed could carry a sum of
// 19 counters past that. Adding in 64 bits and stopping at the largest value keeps the total
// from wrapping to a negative number (and the addition from overflowing).
int sumOverModes(const Singleton* store, const char* key) {
    // Even 19 counters at 2147483647 add up to 40802189293, far inside 64 bits, so one range check
    // after the loop is enough.
    std::int64_t sum = 0;
    for (int m = 0; m < catalog::kModeCount; ++m) sum += store->getInt(m, key);
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace

DataPanel* DataPanel::create() {
    return createNode<DataPanel>();
}

void DataPanel::recomputeTotals(Singleton* store) {
    using namespace savekey;
    // Each total is overwritten with a fresh sum, not added to, so repeated calls do not count
    // games twice.
    store->setInt(kSettingsRecord, kAllGames, sumOverModes(store, kTotalGames));
    store->setInt(kSettingsRecord, kAllFreezes, sumOverModes(store, kFreezeCount));
}

bool DataPanel::init() {
    if (!Layer::init())
        return false;
    using namespace savekey;
    store_ = Singleton::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();

    Label* heading = Label::createWithTTF(text::tr("stats.heading"), "Hoefler Text.ttf", 48);
    heading->setPosition(288, 553);
    addChild(heading, 2);

    // Must come before the rows array, whose initialisers turn the stored totals into text at
    // once.
    recomputeTotals(store_);

    struct Row {
        float y;
        std::string caption;
        std::string value;
    };
    const Row rows[] = {
        {492, text::tr("stats.allGames"),
         text::tr("stats.games", {std::to_string(store_->getInt(kSettingsRecord, kAllGames))})},
        {446, text::tr("stats.allFreezes"),
         text::tr("stats.times", {std::to_string(store_->getInt(kSettingsRecord, kAllFreezes))})},
        {400, text::tr("stats.playsStarted"),
         text::tr("stats.times", {std::to_string(store_->getInt(kSettingsRecord, kPlaysStarted))})},
    };
    for (const Row& row : rows) {
        Label* caption = Label::createWithTTF(row.caption, kFont, 28);
        caption->setAnchorPoint(Vec2(0.0f, 0.5f));
        caption->setPosition(44, row.y);
        addChild(caption, 2);
        Label* value = Label::createWithTTF(row.value, kFont, 28);
        // Anchored at its right edge, so longer numbers grow leftwards towards the caption. The
        // edges at 44 and 532 both lie 244 from the heading's centre at 288.
        value->setAnchorPoint(Vec2(1.0f, 0.5f));
        value->setPosition(532, row.y);
        addChild(value, 2);
    }
    return true;
}
