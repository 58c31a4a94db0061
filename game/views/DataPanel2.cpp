#include "game/views/DataPanel2.h"

#include <array>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/Singleton.h"

using namespace mk;

namespace {

constexpr const char* kFont = "FGGenrokuMinchoKagerou2-Regular.ttf";
const Vec2 kLeft(0.0f, 0.5f);
const Vec2 kRight(1.0f, 0.5f);

constexpr std::array<int, 5> kRareFreeOdds = {8192, 16384, 32768, 65536, 98304};
// The clear counts are listed easiest first, the reverse of the order the steps are played.
constexpr std::array<int, 9> kStepUpClearRows = {2, 4, 8, 16, 32, 64, 128, 256, 512};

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

// The step of the STEP-UP ladder indexes fixed tables; a value that slipped out of range reads
// as the first step instead of reading past the table.
int stepOf(const Singleton* store) {
    int step = store->getInt(savekey::kStepUpRecord, savekey::kCurrentMode);
    return catalog::isStep(step) ? step : 0;
}

}  // namespace

DataPanel2* DataPanel2::create() {
    return createNode<DataPanel2>();
}

std::string DataPanel2::averageLine(int totalGames, int freezes) {
    if (freezes != 0)
        return format("平均：1/%0.1f", static_cast<double>(static_cast<float>(totalGames) /
                                                           static_cast<float>(freezes)));
    return format("平均：0/%d", totalGames);
}

bool DataPanel2::init() {
    if (!Layer::init())
        return false;
    store_ = Singleton::getInstance();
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

Sprite* DataPanel2::addFrame(const Vec2& position, const std::string& caption) {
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

Label* DataPanel2::addRow(const std::string& text, float size, const Vec2& anchor,
                          const Vec2& position) {
    Label* label = Label::createWithTTF(text, kFont, size);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    addChild(label, 2);
    return label;
}

void DataPanel2::buildFreeMode() {
    using namespace savekey;
    const int r = kFreeRecord;

    // While an emergency mission waits or runs in the free mode, the history is headed by the
    // mission's odds rather than by the mode's name.
    std::string caption = "Freeモードの履歴";
    if (store_->getString(r, kCurrentMode) == kFreeModeStepUp)
        caption = format("現在Free 1/%dモード", catalog::kSteps[stepOf(store_)].odds);
    addFrame(Vec2(288, 344), caption);

    addRow(format("フリーズ回数：%d回", store_->getInt(r, kFreezeCount)), 23, kLeft, Vec2(61, 306));
    addRow(format("累計Ｇ数：%dＧ", store_->getInt(r, kTotalGames)), 23, kLeft, Vec2(61, 275));
    addRow(format("最短：%dＧ", store_->getInt(r, kShortest)), 23, kLeft, Vec2(61, 244));
    addRow(format("最長：%dＧ", store_->getInt(r, kLongest)), 23, kLeft, Vec2(61, 213));

    for (int k = 0; k < static_cast<int>(kRareFreeOdds.size()); ++k) {
        addRow(format("1/%d：", kRareFreeOdds[k]), 20, kRight, Vec2(423, listRowY(k)));
        addRow(format("%d回", store_->getInt(r, kFreeClassCounters[k])), 20, kLeft,
               Vec2(427, listRowY(k)));
    }

    addFrame(Vec2(288, 160),
             averageLine(store_->getInt(r, kTotalGames), store_->getInt(r, kFreezeCount)));
}

void DataPanel2::buildProbabilityMode() {
    using namespace savekey;
    // Every value other than 0 and 18 takes this layout; one outside the catalogue reads an
    // absent record (all zero) and names no odds.
    const int r = mode_;
    const int denominator = catalog::isModeId(r) ? catalog::kModes[r].oddsDenominator : 0;
    addFrame(Vec2(288, 344), format("1/%dモードの履歴", denominator));

    addRow(format("フリーズ回数：%d回", store_->getInt(r, kFreezeCount)), 23, kLeft, Vec2(61, 306));
    addRow(format("累計Ｇ数：%dＧ", store_->getInt(r, kTotalGames)), 23, kLeft, Vec2(61, 275));
    addRow(format("最短：%dＧ", store_->getInt(r, kShortest)), 23, kLeft, Vec2(337, 306));
    addRow(format("最長：%dＧ", store_->getInt(r, kLongest)), 23, kLeft, Vec2(337, 275));

    addFrame(Vec2(288, 233),
             averageLine(store_->getInt(r, kTotalGames), store_->getInt(r, kFreezeCount)));
}

void DataPanel2::buildStepUpMode() {
    using namespace savekey;
    const int r = kStepUpRecord;
    addFrame(Vec2(288, 344),
             format("現在STEP-UP 1/%dモード", catalog::kSteps[stepOf(store_)].odds));

    addRow(format("チャレンジ回数：%d回", store_->getInt(r, kChallengeCount)), 23, kLeft,
           Vec2(61, 306));
    addRow(format("累計Ｇ数：%dＧ", store_->getInt(r, kTotalGames)), 23, kLeft, Vec2(61, 275));

    for (int k = 0; k < static_cast<int>(kStepUpClearRows.size()); ++k) {
        const int n = kStepUpClearRows[k];
        addRow(format("1/%dクリア：", n), 20, kRight, Vec2(462, listRowY(k)));
        addRow(format("%d回", store_->getInt(r, format("1/%dクリア回数", n))), 20, kLeft,
               Vec2(466, listRowY(k)));
    }

    // A completed mission is one that cleared the last step, 1/2.
    addFrame(Vec2(288, 64), format("成功回数：%d回", store_->getInt(r, "1/2クリア回数")));
}
