// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <array>
#include <cstdint>
#include <string>

#include "engine/scene/Layer.h"
#include "game/savedata/FreezeRecord.h"
#include "game/screen/ViewCommon.h"

namespace mk {
class LayerColor;
class Sprite;
}  // namespace mk

// The freeze presentation: a white flash, two frame animations, a blinking telop naming the
// odds, and on the player's tap the result music and a fade to white. Reports onDone at the end and
// removes itself; the records are final before it opens.
class FreezeView : public mk::Layer {
public:
    static FreezeView* create(const FreezeRecord& freeze);
    bool init() override;
    bool init(const FreezeRecord& freeze);
    std::string typeName() const override { return "FreezeView"; }

    void setOnDone(std::function<void()> fn) { onDone = std::move(fn); }

    void Animation();
    void Telop(float dt);
    void fadeToWhite(float dt);
    void finish(float dt);

    // The telop picture for an odds id, drawing from the shuffled tables where the id has no
    // telop of its own.
    std::string chooseTelop(int oddsId);
    mk::Sprite* getTelop() const { return telop; }
    bool isTapAllowed() const { return tapAllowed; }

private:
    void calmAnimation(mk::Sprite* stage);
    void showTelop();
    void onTap();

    std::function<void()> onDone;
    FreezeRecord freeze;
    mk::Size screenSize;
    mk::LayerColor* baseLayer = nullptr;
    mk::LayerColor* flashLayer = nullptr;
    mk::Sprite* telop = nullptr;
    bool tapAllowed = true;
    std::array<std::int32_t, 4> telopTable4{0, 1, 2, 3};
    std::array<std::int32_t, 8> telopTable8{0, 1, 2, 3, 4, 5, 6, 7};
    bool blinkState = true;
    bool fewerFlashes = false;  // the player's setting, read when the presentation opens
};
