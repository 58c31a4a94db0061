// SPDX-License-Identifier: MIT
#include "game/views/StatisticsPanel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/odds/FreezeLuck.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/text/Text.h"

using namespace mk;

namespace {

constexpr const char* kFont = "FGGenrokuMinchoKagerou2-Regular.ttf";
const Vec2 kLeft(0.0f, 0.5f);
// The luck lines and the chart's labels: 18 points is 11 pixels on a phone 360 pixels wide, the
// smallest screen the game is made for.
constexpr float kChartTextSize = 18;
const Vec2 kRight(1.0f, 0.5f);

// Vertical lists step 24.4 points down from y 305; the step is worked out in double precision
// so that the rows land where the layout was drawn, then kept as a float like any position.
float listRowY(int k) {
    return static_cast<float>(305.0 - 24.4 * k);
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// A catalogue text with one whole number in it.
std::string counted(const char* key, long long value) {
    return text::tr(key, {std::to_string(value)});
}

// The step of the STEP-UP ladder indexes fixed tables; a value that slipped out of range reads
// as the first step instead of reading past the table.
// Counts are kept in 64 bits; printf wants them as long long.
long long count(const SaveStore* store, int record, const std::string& key) {
    return static_cast<long long>(store->getInt64(record, key));
}

int stepOf(const SaveStore* store) {
    int step = store->getInt(savekey::kStepUpRecord, savekey::kCurrentMode);
    return catalog::isStep(step) ? step : 0;
}

}  // namespace

StatisticsPanel* StatisticsPanel::create() {
    return createNode<StatisticsPanel>();
}

// In single precision, as the average has always been worked out, so that a history shows the
// same figure it showed before the counts were read in full.
std::string StatisticsPanel::averageLine(std::int64_t totalGames, std::int64_t freezes) {
    if (freezes != 0)
        return text::tr("stats.average",
                        {format("%0.1f", static_cast<double>(static_cast<float>(totalGames) /
                                                             static_cast<float>(freezes)))});
    return text::tr("stats.averageNone", {std::to_string(totalGames)});
}

bool StatisticsPanel::init() {
    if (!Layer::init())
        return false;
    store_ = SaveStore::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();
    mode_ = store_->getInt(savekey::kSettingsRecord, savekey::kGameMode);

    if (mode_ == catalog::kFreeMode)
        buildFreeMode();
    else if (mode_ == catalog::kStepUpMode)
        buildStepUpMode();
    else
        buildProbabilityMode();
    return true;
}

Sprite* StatisticsPanel::addFrame(const Vec2& position, const std::string& caption) {
    Sprite* frame = Sprite::create("Line_Border.png");
    if (!frame)
        return nullptr;
    frame->setPosition(position);
    frame->setCascadeOpacityEnabled(true);
    addChild(frame, 2);
    Label* text = Label::createWithTTF(caption, kFont, 22);
    text->setPosition(275, 13);
    frame->addChild(text, 3);
    return frame;
}

Label* StatisticsPanel::addRow(const std::string& text, float size, const Vec2& anchor,
                               const Vec2& position) {
    Label* label = Label::createWithTTF(text, kFont, size);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    addChild(label, 2);
    return label;
}

void StatisticsPanel::buildFreeMode() {
    using namespace savekey;
    const int r = kFreeRecord;

    // While an emergency mission waits or runs in the free mode, the history is headed by the
    // mission's odds rather than by the mode's name.
    std::string caption = text::tr("stats.freeHistory");
    if (store_->getString(r, kCurrentMode) == kFreeModeStepUp)
        caption =
            text::tr("stats.freeChallenge", {std::to_string(catalog::kSteps[stepOf(store_)].odds)});
    addFrame(Vec2(288, 344), caption);

    addRow(counted("stats.freezeCount", count(store_, r, kFreezeCount)), 23, kLeft, Vec2(61, 306));
    addRow(counted("stats.totalGames", count(store_, r, kTotalGames)), 23, kLeft, Vec2(61, 275));
    addRow(counted("stats.shortest", count(store_, r, kShortest)), 23, kLeft, Vec2(61, 244));
    addRow(counted("stats.longest", count(store_, r, kLongest)), 23, kLeft, Vec2(61, 213));

    for (int k = 0; k < static_cast<int>(catalog::kFreeClassOddsIds.size()); ++k) {
        const catalog::OddsIdInfo& odds = catalog::oddsId(catalog::kFreeClassOddsIds[k]);
        addRow(counted("stats.classRow", odds.denominator), 20, kRight, Vec2(423, listRowY(k)));
        addRow(counted("stats.times", count(store_, r, std::string(odds.freeCounter))), 20, kLeft,
               Vec2(427, listRowY(k)));
    }

    lowerFrameY_ = 160;
    addFrame(Vec2(288, 160),
             averageLine(store_->getInt64(r, kTotalGames), store_->getInt64(r, kFreezeCount)));
}

void StatisticsPanel::buildProbabilityMode() {
    using namespace savekey;
    // Every value other than 0 and 18 takes this layout; one outside the catalogue reads an
    // absent record (all zero) and names no odds.
    const int r = mode_;
    const int denominator = catalog::isModeId(r) ? catalog::kModes[r].oddsDenominator : 0;
    addFrame(Vec2(288, 344), counted("stats.modeHistory", denominator));

    addRow(counted("stats.freezeCount", count(store_, r, kFreezeCount)), 23, kLeft, Vec2(61, 306));
    addRow(counted("stats.totalGames", count(store_, r, kTotalGames)), 23, kLeft, Vec2(61, 275));
    addRow(counted("stats.shortest", count(store_, r, kShortest)), 23, kLeft, Vec2(337, 306));
    addRow(counted("stats.longest", count(store_, r, kLongest)), 23, kLeft, Vec2(337, 275));

    lowerFrameY_ = 233;
    addFrame(Vec2(288, 233),
             averageLine(store_->getInt64(r, kTotalGames), store_->getInt64(r, kFreezeCount)));
}

void StatisticsPanel::buildStepUpMode() {
    using namespace savekey;
    const int r = kStepUpRecord;
    addFrame(Vec2(288, 344), counted("stats.stepUpNow", catalog::kSteps[stepOf(store_)].odds));

    addRow(counted("stats.challenges", count(store_, r, kChallengeCount)), 23, kLeft,
           Vec2(61, 306));
    addRow(counted("stats.totalGames", count(store_, r, kTotalGames)), 23, kLeft, Vec2(61, 275));

    // The clear counts are listed easiest first, the reverse of the order the steps are played.
    for (int k = 0; k < catalog::kStepCount; ++k) {
        const catalog::StepInfo& step = catalog::step(catalog::kStepCount - 1 - k);
        addRow(counted("stats.clearRow", step.odds), 20, kRight, Vec2(462, listRowY(k)));
        addRow(counted("stats.times", count(store_, r, std::string(step.clearCounter))), 20, kLeft,
               Vec2(466, listRowY(k)));
    }

    // A completed mission is one that cleared the last step, 1/2.
    addFrame(Vec2(288, 64), counted("stats.ladderCleared",
                                    count(store_, r, std::string(catalog::ladderClearCounter()))));
}

std::array<std::string, 2> StatisticsPanel::luckLines(int mode, std::int64_t freezes,
                                                      std::int64_t shortest, std::int64_t longest) {
    const double chance = luck::freezeChance(mode);
    if (freezes <= 0 || shortest <= 0 || longest <= 0) {
        // The first game at which half of all players have had a freeze.
        const double half = chance > 0 ? std::ceil(std::log(0.5) / std::log1p(-chance)) : 0;
        const int games = static_cast<int>(half);
        return {text::tr("luck.none"),
                text::tr(games == 1 ? "luck.half.one" : "luck.half.many", {std::to_string(games)})};
    }
    return {
        luck::line("luck.shortest", shortest,
                   luck::luckierThanByShortest(chance, freezes, shortest)),
        luck::line("luck.longest", longest, luck::luckierThanByLongest(chance, freezes, longest))};
}

void StatisticsPanel::addLuckChart() {
    using namespace savekey;
    const double chance = luck::freezeChance(mode_);
    if (chance <= 0 || lowerFrameY_ <= 0 || getChildByName("LuckChart"))
        return;
    const int r = mode_;
    const std::int64_t freezes = store_->getInt64(r, kFreezeCount);
    const std::int64_t shortest = store_->getInt64(r, kShortest);
    const std::int64_t longest = store_->getInt64(r, kLongest);
    const std::int64_t games = store_->getInt64(r, kTotalGames);

    Node* chart = Node::create();
    chart->setName("LuckChart");
    chart->setCascadeOpacityEnabled(true);
    addChild(chart, 2);

    // From just below the lower frame down to the close button, which reaches 25 points into
    // the panel: the two lines first, then the chart, with its labels on the bottom row.
    const float top = lowerFrameY_ - 13 - 6;
    const float left = 61, right = 515;
    const std::array<std::string, 2> lines = luckLines(mode_, freezes, shortest, longest);
    for (int i = 0; i < 2; ++i) {
        Label* text = Label::createWithTTF(lines[i], kFont, kChartTextSize);
        text->setAnchorPoint(kLeft);
        text->setPosition(left, top - 11 - 23 * static_cast<float>(i));
        // A long line (large counts in English) narrows to the chart's width.
        const float width = text->getContentSize().width;
        if (width > right - left)
            text->setScaleX((right - left) / width);
        text->setName(i == 0 ? "LuckShortest" : "LuckLongest");
        chart->addChild(text);
    }
    // The chart hangs below the lines; in the free layout it reaches down to the close button.
    const float axis = std::max(58.0f, top - 56 - 80), labelRow = axis - 14;
    const float height = std::min(80.0f, top - 56 - axis);

    // The scale runs to three times the mean, or further if the player's longest went further,
    // rounded up to a round number of games.
    double reach = std::max(3 / chance, longest * 1.1);
    const double magnitude = std::pow(10, std::floor(std::log10(reach)));
    reach = std::ceil(reach / magnitude * 2) / 2 * magnitude;
    auto xAt = [&](double g) {
        return left + static_cast<float>(std::clamp(g / reach, 0.0, 1.0)) * (right - left);
    };

    // The law's share of freezes in each of 30 bins, the first bin's as the full height.
    constexpr int kBins = 30;
    const double binGames = reach / kBins;
    const double first = luck::shareWithin(chance, binGames);
    for (int i = 0; i < kBins; ++i) {
        const double share =
            luck::shareWithin(chance, (i + 1) * binGames) - luck::shareWithin(chance, i * binGames);
        const float h = static_cast<float>(share / first) * height;
        if (h < 0.5f)
            continue;
        const float x0 = xAt(i * binGames), x1 = xAt((i + 1) * binGames);
        LayerColor* bar = LayerColor::create(Color4B(255, 255, 255, 70), x1 - x0 - 1, h);
        bar->setPosition(x0, axis);
        chart->addChild(bar);
    }
    chart->addChild([&] {
        LayerColor* line = LayerColor::create(Color4B(255, 255, 255, 160), right - left, 1);
        line->setPosition(left, axis - 1);
        return line;
    }());

    // The player's own numbers as gold marks, labelled on the bottom row; labels that would
    // overlap move right, and back left at the end of the row.
    struct Mark {
        double games;
        std::string caption;
    };
    std::vector<Mark> marks;
    if (freezes > 0 && shortest > 0) {
        marks.push_back({static_cast<double>(shortest), text::tr("stats.markShortest")});
        marks.push_back({static_cast<double>(games) / static_cast<double>(freezes),
                         text::tr("stats.markAverage")});
        marks.push_back({static_cast<double>(longest), text::tr("stats.markLongest")});
    }
    std::sort(marks.begin(), marks.end(),
              [](const Mark& a, const Mark& b) { return a.games < b.games; });
    const Color4B gold(255, 204, 90, 255);
    std::vector<Label*> row;
    for (const Mark& m : marks) {
        const float x = xAt(m.games);
        LayerColor* tick = LayerColor::create(gold, 2, height + 4);
        tick->setPosition(x - 1, axis - 1);
        chart->addChild(tick);
        Label* caption = Label::createWithTTF(m.caption, kFont, kChartTextSize);
        caption->setTextColor(gold);
        caption->setPosition(x, labelRow);
        chart->addChild(caption);
        row.push_back(caption);
    }
    Label* end = Label::createWithTTF(counted("stats.axisEnd", static_cast<long long>(reach)),
                                      kFont, kChartTextSize);
    end->setAnchorPoint(kRight);
    end->setPosition(right, labelRow);
    chart->addChild(end);
    float nextFree = left;
    for (Label* l : row) {
        const float w = l->getContentSize().width;
        l->setPositionX(std::max(l->getPositionX(), nextFree + w / 2));
        nextFree = l->getPositionX() + w / 2 + 4;
    }
    float limit = right - end->getContentSize().width - 4;
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
        const float w = (*it)->getContentSize().width;
        (*it)->setPositionX(std::min((*it)->getPositionX(), limit - w / 2));
        limit = (*it)->getPositionX() - w / 2 - 4;
    }
}
