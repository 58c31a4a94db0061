// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"
#include "game/views/AnnouncementChain.h"

class SaveStore;

// The end of a failed STEP-UP challenge: a red tint, "GAME OVER", the STEP-UP grant after
// repeated challenges, the announcement chain, and the back-to-title button (code 5).
class GameOverView : public mk::Layer {
public:
    static GameOverView* create();
    bool init() override;
    std::string typeName() const override { return "GameOverView"; }
    static constexpr int kResultBack = 5;

    void setCallback(const ViewCallback& callback) { callback_ = callback; }
    void Btn_Title_Callback(mk::Ref* sender, mk::Button::TouchEventType type);
    const AnnouncementChain& getChain() const { return chain_; }

private:
    void entranceEnd();

    ViewCallback callback_;
    SaveStore* store_ = nullptr;
    mk::LayerColor* background_ = nullptr;
    AnnouncementChain chain_{this, {}};
};
