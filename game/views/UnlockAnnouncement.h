// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/screen/ViewCommon.h"

namespace mk {
class LayerColor;
class Sprite;
}  // namespace mk

class SaveStore;

// Announces one newly obtained unlock item, the front entry of the store's releaseList (the
// unlock rules in savedata/UnlockRules queue them).
class UnlockAnnouncement : public mk::Layer {
public:
    static UnlockAnnouncement* create();
    // An item name as the banner shows it.
    static std::string shownName(const std::string& item);
    // The item's name as the catalogue writes it in the current language.
    static std::string itemText(const std::string& item);
    bool init() override;
    std::string typeName() const override { return "UnlockAnnouncement"; }

    // How the banner comes in: after a pause (over a screen that has just changed) or at once
    // (following another announcement, or over a view that is already up).
    enum class Entrance { Delayed, Immediate };
    // Builds the banner and starts the entrance.
    void createView(Entrance entrance);
    void setOnClosed(std::function<void()> fn) { onClosed = std::move(fn); }
    void Event_Btn_Close(mk::Ref* sender, mk::Button::TouchEventType type);

    // Handing the darkened screen from one announcement of a chain to the next, so that the
    // screen does not brighten between them: asked from the close callback, the closing view
    // keeps its darkening; the next view then takes it over at full strength.
    void keepScreenDarkOnClose() { keepDark = true; }
    void handDarknessTo(UnlockAnnouncement* next);
    // The chain goes no further: the kept darkening fades out within `seconds`.
    void releaseDarkness(float seconds);

private:
    void closeEmpty();

    std::function<void()> onClosed;
    SaveStore* store = nullptr;
    mk::LayerColor* panelLayer = nullptr;
    mk::LayerColor* screenLayer = nullptr;
    mk::Button* closeButton = nullptr;
    mk::EventListenerTouchOneByOne* touchBlocker = nullptr;
    bool built = false;
    bool closed = false;
    bool keepDark = false;
};
