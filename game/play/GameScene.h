// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "game/play/FlagDraw.h"
#include "game/savedata/FreezeRecord.h"
#include "game/views/AnnouncementChain.h"

namespace mk {
class Action;
class Event;
class Label;
class LayerColor;
class Scene;
class Sprite;
}  // namespace mk

class SaveStore;
class FreezeView;
class ResultView;
class UnlockAnnouncement;
class GameMenu;
class MissionView;
class GameOverView;
class PauseView;
class ReviewPrompt;

// The play screen: the machine's panel with its counters and the lever. Lever input becomes
// games on timers, one game per tick; a hit becomes the freeze presentation and the result;
// a STEP-UP step that runs out of games becomes the game over. Play ends by replacing the
// scene with a new title scene.
class GameScene : public mk::Layer {
public:
    static mk::Scene* createScene();
    static GameScene* create();

    GameScene();
    bool init() override;
    std::string typeName() const override { return "GameScene"; }

    // Lever input and its timers.
    void Event_Lever(mk::Ref* sender, mk::Button::TouchEventType type);
    void leverTick(float dt);
    void turboTick(float dt);
    void lowerLever();
    void raiseLever();
    void showTurboState(float dt);
    // Opens the in-game menu (a downward swipe on the trigger).
    void openGameMenu();

    // The draw of the mode in play (the rule itself is FlagDraw).
    void buildTable(int modeId);
    void playOneGame();

    // A hit's bookkeeping, then the presentation and the result view.
    void Freeze(float dt);
    void openFreezeView(const FreezeRecord& freeze);
    // End of a failed STEP-UP step.
    void GameOver(float dt);
    // Back to the title.
    void EndView(float dt);

    // Unlock announcements; announcePending and noReviewAfterPost come from the app's return
    // to the foreground.
    void announcePending();
    void noReviewAfterPost();

    void onEnter() override;
    void onExit() override;

    // --- state, readable by tests and the app -------------------------------------------------
    int getRecordIndex() const { return draw.recordIndex; }
    bool isFreezeRunning() const { return freezeRunning; }
    bool isLeverHeld() const { return leverHeld; }
    bool isSwipeEnabled() const { return swipeEnabled; }
    bool isReviewAllowed() const { return chain.isReviewAllowed(); }
    const FlagDraw& getDraw() const { return draw; }
    FlagDraw& getDraw() { return draw; }
    mk::Label* getGameCountLabel() const { return gameCountLabel; }
    mk::Label* getModeLabel() const { return modeLabel; }
    mk::Label* getTurboLabel() const { return turboLabel; }
    mk::Label* getTurboLeftLabel() const { return turboLeftLabel; }
    mk::Button* getLeverArea() const { return leverArea; }
    mk::Sprite* getLever() const { return lever; }
    FreezeView* getFreezeView() const { return freezeView; }
    ResultView* getResultView() const { return resultView; }
    UnlockAnnouncement* getUnlockAnnouncement() const { return chain.announcement(); }
    MissionView* getMissionView() const { return missionView; }
    GameOverView* getGameOverView() const { return gameOverView; }
    PauseView* getPauseView() const { return pauseView; }
    ReviewPrompt* getReviewPrompt() const { return chain.prompt(); }
    GameMenu* getGameMenu() const { return gameMenu; }
    mk::Sprite* getSwipeTrigger() const { return swipeTrigger; }

    // Lever timer keys.
    static constexpr const char* kLeverTimer = "leverTick";
    static constexpr const char* kTurboTimer = "turboTick";

private:
    void buildScreen();
    void startMusic();
    void onKeyReleased(mk::KeyCode key);
    void openPauseView();
    void continueAfterResult();
    void fadeToTitle(float fadeSeconds, float endAfter);
    void restoreBackKeyAfterChain();
    bool backKeyHeldElsewhere() const;
    std::string currentPlayLabel() const;
    void stopLeverTimers();
    void keepAwakeWhileLeverRuns();
    void showGameCount(std::int64_t count);
    // The dimmer under the overlay being opened, laid fresh over any left from the last one.
    void showDim(int z, std::uint8_t opacity, float seconds);
    void hideDim(float seconds);

    SaveStore* store = nullptr;
    mk::Size visibleSize;
    FlagDraw draw;  // flagTable, thirdTable, seTable4, seTable5, stepLimits, recordIndex
    mk::RefPtr<mk::Action> leverDownAction;  // reused by every pull
    mk::RefPtr<mk::Action> leverUpAction;
    bool swipeEnabled = true;
    int blankMeterValue = 88888888;
    int autoTurboLeft = 0;
    int blankCounterValue = 188888;
    int leverPullCount = 0;
    bool leverHeld = false;
    bool keepingScreenOn = false;
    mk::LayerColor* machinePanel = nullptr;
    mk::Label* turboLabel = nullptr;
    mk::Label* blankMeterLabel = nullptr;
    mk::Label* turboLeftLabel = nullptr;
    mk::Label* blankCounterLabel = nullptr;
    mk::Label* gameCountLabel = nullptr;
    float sixDigitWidth = 0;  // of the ghost digits as built, the width the window has room for
    std::size_t counterDigits = 6;
    mk::Label* modeLabel = nullptr;
    mk::Sprite* lever = nullptr;
    mk::Button* leverArea = nullptr;
    mk::Sprite* swipeTrigger = nullptr;
    mk::Sprite* dimSprite = nullptr;
    FreezeView* freezeView = nullptr;
    ResultView* resultView = nullptr;
    GameOverView* gameOverView = nullptr;
    MissionView* missionView = nullptr;
    PauseView* pauseView = nullptr;
    GameMenu* gameMenu = nullptr;
    bool freezeRunning = false;
    int drawnOddsId = 0;  // of the hit whose freeze is due
    AnnouncementChain chain;
};
