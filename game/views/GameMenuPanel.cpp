// SPDX-License-Identifier: MIT
#include "game/views/GameMenuPanel.h"

#include <array>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "game/savedata/ModeCatalog.h"
#include "game/savedata/SaveKeys.h"
#include "game/savedata/SaveStore.h"
#include "game/text/Text.h"

using namespace mk;

namespace {
constexpr const char* kFont = "FGGenrokuMinchoKagerou2-Regular.ttf";

// The menu names the modes a little differently from the mode list and the play label.
constexpr std::array<const char*, catalog::kModeCount> kModeNames = {
    "Free",    "1/2",     "1/4",     "1/8",     "1/16",        "1/32",   "1/64",
    "1/128",   "1/256",   "1/512",   "1/1024",  "1/2048",      "1/4096", "1/8192",
    "1/16384", "1/32768", "1/65536", "1/98304", "STEP-UP MODE"};
}  // namespace

GameMenuPanel* GameMenuPanel::create() {
    return createNode<GameMenuPanel>();
}

bool GameMenuPanel::init() {
    if (!Layer::init())
        return false;
    store_ = SaveStore::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();

    addText(text::tr("menu.currentMode"), 28, 607);

    using namespace savekey;
    mode_ = store_->getInt(kSettingsRecord, kGameMode);
    const int step = store_->getInt(kStepUpRecord, kCurrentMode);
    // The store repairs both values when it loads; anything else in memory shows the caption
    // alone rather than reading past a table.
    if (!catalog::isModeId(mode_))
        return true;
    if (mode_ != catalog::kStepUpMode) {
        addText(kModeNames[static_cast<std::size_t>(mode_)], 37, 538);
        return true;
    }
    if (!catalog::isStep(step))
        return true;

    const catalog::StepInfo& info = catalog::kSteps[static_cast<std::size_t>(step)];
    // A challenge taken up from Free mode keeps Free's name on its steps.
    const bool fromFree =
        store_->getString(kFreeRecord, kCurrentMode) == std::string(kFreeModeStepUp);
    addText(std::string(fromFree ? info.playLabelFree : info.playLabelStepUp), 37, 538);

    addText(text::tr("menu.within", {std::to_string(info.limit)}), 37, 477);
    addText(text::tr("menu.left",
                     {std::to_string(info.limit - store_->getInt(kStepUpRecord, kGameCount))}),
            55, 412);
    return true;
}

void GameMenuPanel::addText(const std::string& text, float size, float y) {
    Label* label = Label::createWithTTF(text, kFont, size);
    if (!label)
        return;
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setPosition(288, y);
    addChild(label, 2);
}
