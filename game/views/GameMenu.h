// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <string>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

class SaveStore;
class ConfigView;
class PauseView;
class PromoAppsStrip;
class EventListenerGesture;

// The in-game menu: a dark sheet that drops from the top edge with the current mode, its
// history, the other apps and three buttons (settings, auto-turbo, leave play). An upward
// swipe on the tab below the sheet closes it; the owner hears onClosed as the close begins.
//
// Owner sequence: create(), addChild at z 10, setOnClosed(...). The sheet slides in on the
// next frame.
class GameMenu : public mk::Layer {
public:
    static GameMenu* create();
    GameMenu();
    ~GameMenu() override;
    bool init() override;
    std::string typeName() const override { return "GameMenu"; }

    void setOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }

    void Swipe_Trigger_Open(float dt);
    void Swipe_Close(float dt);

    void Event_Config(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Autoturbo(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Pause(mk::Ref* sender, mk::Button::TouchEventType type);

    // The open settings or pause view, null when none is open.
    ConfigView* configView() const { return configView_; }
    PauseView* pauseView() const { return pauseView_; }

private:
    bool pressed(mk::Ref* sender, mk::Button::TouchEventType type);
    void buildSheet();
    void backTexts(mk::Node* sheet, mk::Node* block);
    mk::Button* addMenuButton(mk::Node* sheet, const std::string& picture, float x,
                              const std::string& name,
                              void (GameMenu::*handler)(mk::Ref*, mk::Button::TouchEventType));

    std::function<void()> onClosed_;
    SaveStore* store_ = nullptr;
    mk::Size visibleSize_;
    mk::Size windowSize_;
    mk::LayerColor* panelRoot_ = nullptr;
    mk::LayerColor* sheet_ = nullptr;
    mk::Sprite* configDim_ = nullptr;
    mk::Button* configButton_ = nullptr;
    mk::Button* turboSwitch_ = nullptr;
    mk::Button* exitButton_ = nullptr;
    ConfigView* configView_ = nullptr;
    PauseView* pauseView_ = nullptr;
    PromoAppsStrip* promoAppsStrip_ = nullptr;
    EventListenerGesture* tabGesture_ = nullptr;
    bool closing_ = false;
};
