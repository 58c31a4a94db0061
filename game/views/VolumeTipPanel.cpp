// SPDX-License-Identifier: MIT
#include "game/views/VolumeTipPanel.h"

#include <algorithm>

#include "engine/actions/EaseActions.h"
#include "game/savedata/SaveStore.h"

using namespace mk;

namespace {
constexpr float kEntranceSeconds = 0.6f;
constexpr float kElasticPeriod = 0.6f;
constexpr float kCloseSeconds = 0.3f;
constexpr float kPipStep = 28.0f;
constexpr float kPipY = 41.0f;
constexpr int kMaxLevel = 10;
}  // namespace

VolumeTipPanel::~VolumeTipPanel() = default;

bool VolumeTipPanel::init() {
    if (!Layer::init())
        return false;
    store_ = SaveStore::getInstance();
    return true;
}

void VolumeTipPanel::tipAction(int form) {
    // A second call rebuilds the row rather than stacking one over the other.
    if (tipLayer_)
        tipLayer_->removeFromParent();
    tipLayer_ = Layer::create();
    tipLayer_->setContentSize(Size(1152, 120));
    tipLayer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    tipLayer_->setScale(0.5f);
    tipLayer_->setCascadeOpacityEnabled(true);
    addChild(tipLayer_, 1);

    // The panel spans the window, whose width a resize may have changed since it opened.
    const float x = getContentSize().width / 2;
    tipLayer_->setPosition(x, form == 0 ? kHiddenY : kRestY);

    // The panel has room for ten pips; a level from a damaged record never draws past it.
    const int level = std::clamp(store_->getInt(savekey::kSettingsRecord, key_), 0, kMaxLevel);
    for (int k = 0; k < level; ++k) {
        Sprite* pip = Sprite::create("Vol_Tip_ON.png");
        if (!pip)
            break;
        pip->setPosition(firstPipX_ + kPipStep * static_cast<float>(k), kPipY);
        tipLayer_->addChild(pip, 2);
    }

    if (form == 0)
        tipLayer_->runAction(EaseElasticOut::create(
            MoveTo::create(kEntranceSeconds, Vec2(x, kRestY)), kElasticPeriod));
}

void VolumeTipPanel::tipClose() {
    if (!tipLayer_)
        return;
    tipLayer_->stopAllActions();
    tipLayer_->runAction(MoveTo::create(kCloseSeconds, Vec2(tipLayer_->getPositionX(), kHiddenY)));
    tipLayer_->runAction(FadeTo::create(kCloseSeconds, 0));
}

void VolumeTipPanel::tipDelete() {
    if (onDeleted_)
        onDeleted_();
    removeFromParent();
}
