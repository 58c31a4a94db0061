// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/views/AnnouncementChain.h"
#include "game/views/ReviewPrompt.h"

namespace mk {
class Label;
class LayerColor;
class Scene;
class Sprite;
}  // namespace mk

class SaveStore;
class ListView;
class HelpScene;
class LoginBonusView;
class ConfigView;
class PauseView;

// The home screen: logo, mode caption, start, mode and data buttons and the dock of six small
// buttons. It grants the daily login bonus, runs the chain of unlock announcements (with the
// review prompt after it) and answers the back key with the exit dialog. Every menu view opens
// on top of it and reports its end through a named callback (setOnClosed, ...).
class TitleScene : public mk::Layer {
public:
    static mk::Scene* createScene();
    static TitleScene* create();
    bool init() override;
    std::string typeName() const override { return "TitleScene"; }

    // Button handlers, each under the press lock.
    void Event_Btn_Start(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_List_Open(mk::Ref* sender, mk::Button::TouchEventType type);
    void Event_Btn_Sub(mk::Ref* sender, mk::Button::TouchEventType type);

    // Opens the first pending announcement, if any (the app calls this on coming back).
    void announcePending();
    // A post was made from outside the title: no review prompt after this chain.
    void noReviewAfterPost();
    void grantLoginBonus();
    // The secret code's bonus, announced like the daily one.
    void grantSecretCodeBonus();
    // True when today's local calendar date is later than that of `last` (Unix seconds).
    bool isOneDayCourse(std::int64_t last) const;
    // The day rule itself, on the local calendar seam.
    static bool isNewCalendarDay(std::int64_t last, std::int64_t now);

    // The caption text for mode g, the free record's "現在のモード" s and STEP-UP step k.
    static std::string modeCaption(int g, const std::string& s, int k);

    bool isReviewAllowed() const { return chain.isReviewAllowed(); }

private:
    // The button whose press ends now under the press lock; null at any other moment.
    mk::Button* releasedButton(mk::Ref* sender, mk::Button::TouchEventType type);
    void showBonus(bool secretCode);
    // The title's layers, bottom to top.
    enum Z : int {
        kZBase = 0,
        kZPad = 2,    // the secret-code pad over the menu
        kZDim = 9,    // under every menu view
        kZView = 10,  // the menu views, the bonus and the review prompt
        kZAnnouncement = 30,
        kZCover = 999,  // the opening flash, and the leave dialog's dimmer
        kZLeaveDialog = 9999,
    };

    void onBackKey();
    void refreshModeLabel();
    void openLink(int dockTag, const std::string& url);
    void closeDim(mk::Sprite*& dim, float seconds);
    // Back on after the delay, unless a view is open by then (the announcement chain can end
    // over the settings or the help, which were opened before it).
    void setBackKeyAfter(float seconds);
    bool anyViewOpen() const;
    void showReviewPrompt(ReviewPrompt::Kind kind);
    void showHelp();

    SaveStore* store = nullptr;
    mk::Size visibleSize;
    mk::Sprite* background = nullptr;
    mk::Button* startButton = nullptr;
    mk::Sprite* dimSprite = nullptr;
    mk::LayerColor* menuPanel = nullptr;
    mk::Label* modeLabel = nullptr;
    ListView* listView = nullptr;
    ReviewPrompt* reviewPrompt = nullptr;  // the dock's prompt
    HelpScene* helpView = nullptr;
    LoginBonusView* loginBonusView = nullptr;
    ConfigView* configView = nullptr;
    PauseView* pauseView = nullptr;
    AnnouncementChain chain{this,
                            {.announcementZ = kZAnnouncement,
                             .dimZ = kZDim,
                             .promptZ = kZView,
                             .holdsBackKey = true,
                             // Not over another view either: the prompt would take that
                             // view's darkening as its own.
                             .promptBlocked =
                                 [this] {
                                     return reviewPrompt || listView || helpView || configView ||
                                            pauseView || loginBonusView;
                                 },
                             // Without the prompt nothing else would give the back key back.
                             .onEnded = [this] { setBackKeyAfter(0.3f); }}};
};
