// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

// The two-button leave dialog: it leaves play for the title, or quits the app; cancel reports
// onCancel in both. Leaving reports nothing: it fades to black and moves on.
class PauseView : public mk::Layer {
public:
    static PauseView* create();
    bool init() override;
    std::string typeName() const override { return "PauseView"; }

    enum class Kind { LeavePlay, QuitApp };
    void createView(Kind kind);
    void setOnCancel(std::function<void()> fn) { onCancel_ = std::move(fn); }

    void Event_Cancel(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Title(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Exit(mk::Ref* sender, mk::Button::TouchEventType type);
    void EndView(float dt);
    void ExitView(float dt);

    // Opens the dialog of `kind` on `owner` at `z`, as every owner does: the back key
    // closed, the sound, a dimmer at `dimZ` under it. On cancel the dimmer fades out and goes,
    // then `onCancel` runs (the owner gives the back key back and forgets the dialog).
    static PauseView* openOver(mk::Node* owner, Kind kind, int z, int dimZ,
                               std::function<void()> onCancel);
    mk::Sprite* dimmer() const { return dim_; }

private:
    // True once for the first release that acts; a finger already on the other button still
    // reports its release after the buttons are switched off, and must not act as well.
    bool startAction();
    void addFadeCover();

    std::function<void()> onCancel_;
    mk::Size windowSize_;
    mk::LayerColor* container_ = nullptr;
    mk::Button* leaveButton_ = nullptr;
    mk::Button* cancelButton_ = nullptr;
    bool acted_ = false;
    mk::Sprite* dim_ = nullptr;  // the owner's dimmer, when opened with openOver
};
