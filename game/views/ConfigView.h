// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <array>
#include <string>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

class SaveStore;
class SeTipPanel;
class BgmTipPanel;

// The settings overlay: three panels that spring up from the bottom with the language and the
// fewer-flashes switch, the sound-effect and music volumes, the six lever settings and the
// vibration switch. Every change goes straight into the settings record; closing reports
// onClosed.
//
// Owner sequence: create(), addChild, create_Se_Tip(), create_Bgm_Tip(), setOnClosed(...).
// create() yields none when one of its pictures is missing: a settings sheet without its close
// button would swallow every touch for good.
class ConfigView : public mk::Layer {
public:
    static ConfigView* create();
    ConfigView();
    ~ConfigView() override;
    bool init() override;
    std::string typeName() const override { return "ConfigView"; }

    void setOnClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }
    // Heard each time the player turns to another language, while the sheet stays open: an
    // owner that stays on screen under it relabels itself at once.
    void setOnLanguageChanged(std::function<void()> fn) { onLanguageChanged_ = std::move(fn); }

    void create_Se_Tip();
    void create_Bgm_Tip();

    void Event_Se_Minus(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Se_Plus(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Bgm_Minus(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Bgm_Plus(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Vive(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Language(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Flash(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Lever(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Btn_Close(mk::Ref* sender, mk::Button::TouchEventType type);

    SeTipPanel* seTip() const { return seTip_; }
    // Whether the player chose another language while the sheet was open: the screen under it
    // is then made again in that language.
    bool languageChanged() const { return languageChanged_; }
    BgmTipPanel* bgmTip() const { return bgmTip_; }

    static constexpr int kLeverTagBase = 29;
    static constexpr int kLeverCount = 6;

private:
    void stepVolume(mk::Ref* sender, mk::Button::TouchEventType type, bool music, int delta);
    void replaceSeTip();
    void replaceBgmTip();
    bool leverAvailable(int setting) const;
    mk::Button* leverButton(int setting) const;
    mk::Sprite* soundPanel() const;

    std::function<void()> onClosed_;
    std::function<void()> onLanguageChanged_;
    mk::Size windowSize_;
    mk::LayerColor* container_ = nullptr;
    mk::Sprite* playPanel_ = nullptr;
    SaveStore* store_ = nullptr;
    mk::Button* seMinus_ = nullptr;
    mk::Button* sePlus_ = nullptr;
    mk::Button* bgmMinus_ = nullptr;
    mk::Button* bgmPlus_ = nullptr;
    mk::Button* viveSwitch_ = nullptr;
    mk::Button* closeButton_ = nullptr;
    mk::Sprite* accessPanel_ = nullptr;
    mk::Button* languageButton_ = nullptr;
    mk::Button* flashSwitch_ = nullptr;
    bool languageChanged_ = false;
    std::array<std::string, kLeverCount> leverDisPictures_;
    std::array<std::string, kLeverCount> leverOffPictures_;
    std::array<std::string, kLeverCount> leverOnPictures_;
    std::array<std::string, kLeverCount> leverItemKeys_;
    SeTipPanel* seTip_ = nullptr;
    BgmTipPanel* bgmTip_ = nullptr;
    bool closing_ = false;
};
