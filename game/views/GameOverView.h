// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"
#include "game/views/AnnouncementChain.h"

class SaveStore;

// The end of a failed STEP-UP challenge: a red tint, "GAME OVER", the STEP-UP grant after
// repeated challenges, the announcement chain, and the back-to-title button (onBack).
class GameOverView : public mk::Layer {
public:
    static GameOverView* create();
    bool init() override;
    std::string typeName() const override { return "GameOverView"; }

    void setOnBack(std::function<void()> fn) { onBack_ = std::move(fn); }
    void Btn_Title_Callback(mk::Ref* sender, mk::Button::TouchEventType type);
    const AnnouncementChain& getChain() const { return chain_; }

private:
    void entranceEnd();

    std::function<void()> onBack_;
    SaveStore* store_ = nullptr;
    mk::LayerColor* background_ = nullptr;
    AnnouncementChain chain_{this, {}};
};
