// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

namespace mk {
class Sprite;
}  // namespace mk

class ModePanel;

// The modal list of the title screen: a backdrop that drops in from above with a close button
// rising below it. It hosts either the mode select panel or the statistics page. It reports
// onClosed once, when it closes by the close button or by a chosen mode, and removes itself after
// its exit.
class ListView : public mk::Layer {
public:
    static ListView* create();
    bool init() override;
    std::string typeName() const override { return "ListView"; }

    // The mode select panel, or the statistics page: the totals, the history and the other
    // apps' strip. A second call adds nothing.
    enum class Content { ModeSelect, Statistics };
    void createView(Content content);
    void setOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }

    void Event_List_Close(mk::Ref* sender, mk::Button::TouchEventType type);

    bool isModeList() const { return modeFlag_; }
    ModePanel* getModePanel() const { return modePanel_; }

private:
    void host(mk::Node* panel, const mk::Vec2& position);
    void close();

    mk::Size screenSize_;
    std::function<void()> onClosed_;
    mk::LayerColor* container_ = nullptr;
    mk::Sprite* backdrop_ = nullptr;
    mk::Button* closeButton_ = nullptr;
    ModePanel* modePanel_ = nullptr;
    bool modeFlag_ = false;
    bool filled_ = false;
    bool closing_ = false;
};
