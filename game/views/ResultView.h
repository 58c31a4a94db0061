// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/savedata/FreezeRecord.h"
#include "game/screen/ViewCommon.h"
#include "game/views/AnnouncementChain.h"

namespace mk {
class LayerColor;
class Sprite;
}  // namespace mk

class UnlockAnnouncement;
class ReviewPrompt;

// The result screen after a freeze: the odds drawn and the games it took, sharing with a
// screenshot, and the way back (onBack). Built under a white cover that start() fades
// away once the presentation above it has ended.
class ResultView : public mk::Layer {
public:
    static ResultView* create(const FreezeRecord& freeze);
    ~ResultView() override;
    bool init() override;
    bool init(const FreezeRecord& freeze);
    std::string typeName() const override { return "ResultView"; }

    void setOnBack(std::function<void()> fn) { onBack = std::move(fn); }
    void start();
    void Btn_Twitter_Create(float dt);
    void Btn_Create(float dt);
    void Btn_Title_Callback(mk::Ref* sender, mk::Button::TouchEventType type);
    void Btn_Twitter_Callback(mk::Ref* sender, mk::Button::TouchEventType type);

    // Index = odds id; the first and last entries are never shown, a freeze stores 1 to 17.
    static const char* oddsName(int index);

    mk::Button* getShareButton() const { return shareButton; }
    mk::Button* getBackButton() const { return backButton; }
    UnlockAnnouncement* getUnlockAnnouncement() const { return chain.announcement(); }
    const AnnouncementChain& getChain() const { return chain; }
    ReviewPrompt* getReviewPrompt() const { return chain.prompt(); }

private:
    std::function<void()> onBack;
    mk::Size visibleSize;
    mk::Size windowSize;
    mk::LayerColor* container = nullptr;
    mk::LayerColor* whiteCover = nullptr;
    mk::Button* shareButton = nullptr;
    mk::Button* backButton = nullptr;
    AnnouncementChain chain{this, {}};
    bool leaving = false;
    std::string spoken;  // what the page's voice says when the result shows
};
