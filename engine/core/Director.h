// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/InputFocus.h"
#include "engine/core/KeyCode.h"

namespace mk {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

// The process-wide runner of scenes. One frame (mainLoop) is: functions queued for the main
// thread, input already delivered to the event dispatcher, then actions and timers, then the
// scene change asked for during the frame, then drawing into the renderer if one is set.
//
// Sizes follow the fixed-height policy: a frame of W x H pixels shows a visible area (and a
// window) of (designHeight * W / H, designHeight) points. A screen narrower than the safe
// width (the part of the design that must always show) at that height fixes the width
// instead: the window is then (safeWidth, designHeight) points, the whole design height is
// centred on the screen, and the screen rect reaches beyond it above and below, where
// backgrounds that fill the screen's height extend.
class Director {
public:
    static Director* getInstance();

    // --- scenes --------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current frame (a transition starts then).
    void replaceScene(Scene* scene);
    // The scene that runs now; during a transition, the transition itself.
    Scene* getRunningScene() const { return running_; }
    // The scene whose content the player sees as current: the incoming scene of a running
    // transition, the scene waiting to replace the running one, or the running one.
    Scene* getCurrentScene() const;
    bool isInTransition() const;

    // --- view ----------------------------------------------------------------------------------
    void setDesignResolution(float width, float height);
    Size getDesignResolution() const { return design_; }
    // 0 (the default) keeps the fixed height on every screen.
    void setSafeWidth(float width);
    float getSafeWidth() const { return safeWidth_; }
    // A new size lays the running scene out again (see relayout) when its window changes.
    void setFrameSize(float pixelWidth, float pixelHeight);
    Size getFrameSize() const { return frame_; }
    // The window the game lays itself out in; its whole height is on screen.
    Size getVisibleSize() const;
    Size getWinSize() const { return getVisibleSize(); }
    // The whole screen in the window's points: the window itself, or on a narrow screen the
    // window with the bands above and below it (a negative origin).
    Rect getScreenRect() const;
    Vec2 getVisibleOrigin() const { return getScreenRect().origin; }
    // A position in a frame of `width` x `height` (origin top left, y down, in any unit such
    // as window pixels) as a point of the window.
    Vec2 screenToPoint(float x, float y, float width, float height) const;
    // Pixels per point.
    float getContentScale() const;
    void setDisplayStats(bool) {}
    void setClearColor(Color4B color) { clear_ = color; }
    Color4B getClearColor() const { return clear_; }

    // --- time ----------------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // While stopped, frames run no timers or actions and draw nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the runtime to end the application (it reads isEnding()).
    void end();
    bool isEnding() const { return ending_; }
    // Game time: the sum of every delta handed to mainLoop.
    double getTotalTime() const { return totalTime_; }
    std::uint64_t getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return delta_; }

    // One frame of `dt` seconds.
    void mainLoop(float dt);
    // The last frame drawn skipped a picture whose file is still on its way (a browser page
    // fetches them after its start): the scene waits for it, its timers and actions held and
    // touches and key presses not taken, and only drawing goes on until the picture is there.
    bool isWaitingForPictures() const { return waitingForPictures_; }

    // Thread-safe; runs at the start of the next frame on the main thread.
    void performFunctionInMainThread(std::function<void()> fn);
    // Called (on the caller's thread) whenever a function is queued, so that a runner sleeping
    // through a still screen gets up to run it. Empty by default.
    void setWakeHandler(std::function<void()> wake);

    // --- services ------------------------------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actions_; }
    EventDispatcher* getEventDispatcher() const { return dispatcher_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // Draws the running scene into the renderer now (also used for screenshots).
    void drawScene();

    // --- keys held as touches ------------------------------------------------------------------
    // While `key` is held, a touch is held at the centre of `node` (a control that plays while
    // it is held down).
    void bindKeyToTouch(KeyCode key, Node* node);
    void unbindKeyToTouch(KeyCode key);
    void unbindKeysOf(const Node* node);
    // Keyboard input from the platform: the input focus (when one is installed) may take it;
    // otherwise a bound key becomes a touch and the others go to listeners.
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    bool isKeyBoundToTouch(KeyCode key) const { return keyBindings_.count(key) != 0; }
    // A touch from the platform (not one a key holds): the focus hides.
    void platformTouched();
    // The keyboard and pad focus over the buttons; not owned, lives as long as the program.
    // Seconds until the next frame can change anything when no input comes: 0 while an action,
    // a transition, a fade or an every-frame timer runs, the next timer's time otherwise, and
    // infinity when nothing is scheduled. A runner may sleep that long (waking for input).
    double secondsUntilWork() const;

    void setInputFocus(InputFocus* focus) { focus_ = focus; }
    InputFocus* getInputFocus() const { return focus_; }

    // Ends every scene, timer, action and listener and frees what the pool holds; back to a
    // fresh director (the harness does this between tests).
    void reset();

    // Lays every scene on hand (running, in a transition, waiting) out for the window and
    // screen as they are now, from a window of `oldWindow` points: a scene and the layers
    // that span it from its left edge take the new width, everything else in them moves by
    // half the change, so each column stays centred; nodes that fill the screen's height fit
    // the screen again. setFrameSize calls it when the window or the screen changes.
    void relayout(Size oldWindow);

private:
    Director();
    ~Director();
    void setRunning(Scene* scene);
    void applyPendingScene();

    Scheduler* scheduler_;
    ActionManager* actions_;
    EventDispatcher* dispatcher_;
    Renderer* renderer_ = nullptr;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;      // replaces running_ at the start of the next frame
    bool sceneLeft_ = false;  // a scene ended this frame: its pictures may go once it is freed
    bool sceneLeftBefore_ = false;  // one ended the frame before: they go now
    // Until the runtime and the game set them, points are pixels of an empty screen.
    Size design_;
    Size frame_;
    float safeWidth_ = 0;
    Color4B clear_{0, 0, 0, 255};
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    bool waitingForPictures_ = false;
    bool ending_ = false;
    double totalTime_ = 0;
    std::uint64_t frames_ = 0;
    float delta_ = 0;
    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::function<void()> wake_;
    struct KeyBinding {
        Node* node = nullptr;
        bool held = false;
        int touchId = 0;
    };
    std::map<KeyCode, KeyBinding> keyBindings_;
    InputFocus* focus_ = nullptr;
};

}  // namespace mk
