#pragma once

#include <cstdint>

#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/views/AnnouncementChain.h"

namespace mk {
class Label;
class LayerColor;
class Scene;
class Sprite;
}  // namespace mk

class Singleton;
class ListView;
class ReviewView;
class PageViewScene;
class LoginView;
class ConfigView;
class PauseView;

// The home screen: logo, mode caption, start, mode and data buttons and the dock of six small
// buttons. It grants the daily login bonus, runs the chain of unlock announcements (with the
// review prompt after it) and answers the back key with the exit dialog. Every menu view opens
// on top of it and reports its end through a ViewCallback.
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

    // One unlock announcement: form 0 delayed, 1 immediate.
    void Show_ReleaseView(int form);
    // Opens the first pending announcement, if any (the app calls this on coming back).
    void Root_Show_ReleaseView();
    // A post was made from outside the title: no review prompt after this chain.
    void Root_Twitter();
    void Login_Bonus();
    // True when today's local calendar date is later than that of `last` (Unix seconds).
    bool isOneDayCourse(std::int64_t last) const;
    // The day rule itself, on the local calendar seam.
    static bool isNewCalendarDay(std::int64_t last, std::int64_t now);

    // The caption text for mode g, the free record's "現在のモード" s and STEP-UP step k.
    static std::string modeCaption(int g, const std::string& s, int k);

    bool isReviewAllowed() const { return chain.isReviewAllowed(); }

private:
    void onBackKey();
    void refreshModeLabel();
    void shareScreenshot();
    void openLink(int dockTag, const std::string& url);
    void closeDim(mk::Sprite*& dim, float seconds);
    void setBackKey(bool enabled);
    void setBackKeyAfter(float seconds);
    void showReviewPrompt(int form);
    void showHelp();

    Singleton* store = nullptr;
    mk::Size visibleSize;
    mk::Sprite* background = nullptr;
    mk::Button* startButton = nullptr;
    mk::Sprite* dimSprite = nullptr;
    mk::LayerColor* menuPanel = nullptr;
    mk::Label* modeLabel = nullptr;
    ListView* listView = nullptr;
    ReviewView* reviewView = nullptr;  // the dock's prompt
    PageViewScene* helpView = nullptr;
    LoginView* loginView = nullptr;
    ConfigView* configView = nullptr;
    PauseView* pauseView = nullptr;
    mk::Sprite* pauseDim = nullptr;
    AnnouncementChain chain{this,
                            {.announcementZ = 30,
                             .dimZ = 9,
                             .promptZ = 10,
                             .holdsBackKey = true,
                             .promptBlocked = [this] { return reviewView != nullptr; },
                             // Without the prompt nothing else would give the back key back.
                             .onEnded = [this] { setBackKeyAfter(0.3f); }}};
};
