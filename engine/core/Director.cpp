// SPDX-License-Identifier: MIT
#include "engine/core/Director.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Trace.h"
#include "engine/io/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace mk {

namespace {
// Touch ids for keys held as touches, far from any real finger's.
constexpr int kKeyTouchBase = 1 << 20;
}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes freed at exit still reach the services through it.
    static Director* director = [] {
        AutoreleasePool::size();  // the pool outlives the director's users
        return new Director();
    }();
    return director;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actions_(new ActionManager()),
      dispatcher_(new EventDispatcher()) {
    // The trace clock reads game time, the sum of the frame steps since reset(), not the wall
    // clock.
    setTraceClock([this] { return totalTime_; });
}

Director::~Director() {
    // Must run while the three services still exist, since it works through all of them.
    reset();
    delete dispatcher_;
    delete actions_;
    delete scheduler_;
}

Size Director::getVisibleSize() const {
    if (design_.height <= 0)
        return frame_;
    if (frame_.height <= 0 || frame_.width <= 0)
        return design_;
    // The design height is fixed and the width follows the frame's shape. With a design height of
    // 640, a 1920 by 1080 frame shows about 1138 points of width; a 1080 by 1920 frame gives 360,
    // which a safe width of 400 raises to 400.
    const float width = design_.height * frame_.width / frame_.height;
    return {std::max(width, safeWidth_), design_.height};
}

Rect Director::getScreenRect() const {
    const Size window = getVisibleSize();
    if (frame_.height <= 0 || frame_.width <= 0 || window.width <= 0)
        return Rect(Vec2(0, 0), window);
    // The width decides the scale; the screen's height in points follows from its shape.
    const float height = std::max(window.height, window.width * frame_.height / frame_.width);
    // Equals the window unless the safe width took over. For height 640, safe width 400 and a 1080
    // by 1920 frame, the height is 400 * 1920 / 1080 = 711, so the screen starts at y = -35.6 and
    // the window sits centred in it.
    return Rect(0, (window.height - height) / 2, window.width, height);
}

Vec2 Director::screenToPoint(float x, float y, float width, float height) const {
    const Rect screen = getScreenRect();
    // The input's y runs down from the top and points run up from the bottom, hence 1 - y /
    // height. The small minimum keeps a view without a size from dividing by zero.
    return {screen.minX() + x / std::max(width, 1e-6f) * screen.size.width,
            screen.minY() + (1.0f - y / std::max(height, 1e-6f)) * screen.size.height};
}

float Director::getContentScale() const {
    const Rect screen = getScreenRect();
    // Pixels per point: 1920 pixels over 711 points is 2.7.
    return screen.size.height > 0 ? frame_.height / screen.size.height : 1.0f;
}

// Neither this nor setSafeWidth() lays out running scenes again; setFrameSize() does, when the
// geometry changes.
void Director::setDesignResolution(float width, float height) {
    design_ = {width, height};
}

void Director::setSafeWidth(float width) {
    safeWidth_ = std::max(0.0f, width);
}

void Director::setFrameSize(float pixelWidth, float pixelHeight) {
    // Measured before frame_ changes, because relayout() needs the width the scenes were laid out
    // for.
    const Size oldWindow = getVisibleSize();
    const Rect oldScreen = getScreenRect();
    frame_ = {pixelWidth, pixelHeight};
    const Rect screen = getScreenRect();
    // With a design height set, going from 960 by 540 to 1920 by 1080 changes only the pixel
    // scale, so no scene has to move.
    if (oldWindow.width != getVisibleSize().width || oldScreen.origin.y != screen.origin.y ||
        oldScreen.size.height != screen.size.height)
        relayout(oldWindow);
}

namespace {

// Fits a node before its children, so a child that measures itself by its parent finds the new
// size.
void fitScreenHeight(Node* node, const Rect& screen) {
    if (node->fillsScreenHeight())
        node->fitScreenHeight(screen);
    if (node->fillsScreenWidth())
        node->fitScreenWidth(screen);
    for (Node* child : node->getChildren()) fitScreenHeight(child, screen);
}

}  // namespace

void Director::relayout(Size oldWindow) {
    const Size window = getVisibleSize();
    const Rect screen = getScreenRect();
    // The pending scene counts too, as it may have been built for the old size. A transition adds
    // the two scenes it carries; empty entries are skipped below.
    std::vector<Scene*> scenes{running_, next_};
    for (Scene* s : {running_, next_})
        if (auto* t = dynamic_cast<TransitionScene*>(s))
            scenes.insert(scenes.end(), {t->getInScene(), t->getOutScene()});
    for (Scene* scene : scenes) {
        if (!scene)
            continue;
        if (oldWindow.width != window.width && scene->spansWidth(oldWindow.width))
            scene->relayoutWidth(oldWindow.width, window.width);
        fitScreenHeight(scene, screen);
    }
}

void Director::end() {
    if (!ending_)
        trace("app.end");
    ending_ = true;
}

// Set running_ through here, so that the dispatcher's root stays in step with it.
void Director::setRunning(Scene* scene) {
    running_ = scene;
    dispatcher_->setRoot(running_);
}

void Director::runWithScene(Scene* scene) {
    if (!scene)
        return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    // Comes before onEnter(), so that code run on entry already finds this scene as the current
    // one.
    setRunning(scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene)
        return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Only noted here, because the caller may be inside a handler or action of the scene being
    // replaced; applyPendingScene() makes the change. A second call before that replaces the first
    // choice.
    next_ = scene;
}

// Answers where the game is heading: a pending scene goes before the running one, and a transition
// is reported as its incoming scene.
Scene* Director::getCurrentScene() const {
    if (next_) {
        if (auto* t = dynamic_cast<TransitionScene*>(next_.get()))
            return t->getInScene();
        return next_;
    }
    if (auto* t = dynamic_cast<TransitionScene*>(running_.get()))
        return t->getInScene();
    return running_;
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(running_.get()) != nullptr;
}

// Changes scenes in two steps. A running transition is ended first, when its time is up or another
// scene is waiting, and its incoming scene takes over; then the pending scene replaces whatever
// runs. This way transitions never nest.
void Director::applyPendingScene() {
    // A transition that has run its time hands over to its incoming scene.
    if (auto* t = dynamic_cast<TransitionScene*>(running_.get()); t && (t->isFinished() || next_)) {
        // setRunning() below drops the director's hold on the transition, so both it and its
        // incoming scene are held until the handover is done.
        RefPtr<TransitionScene> keep(t);
        RefPtr<Scene> in(t->getInScene());
        t->onExit();  // also ends the outgoing scene
        t->cleanup();
        sceneLeft_ = true;
        setRunning(in.get());
        dispatcher_->setEnabled(true);
        in->onEnterTransitionDidFinish();
    }
    if (!next_)
        return;
    // Emptied before any callback runs, so a replaceScene() made from onExit() or onEnter() is
    // kept for the next frame.
    const RefPtr<Scene> incoming = std::exchange(next_, nullptr);
    // Done while the old scene is still the dispatcher's root.
    dispatcher_->cancelAllTouches();
    if (auto* t = dynamic_cast<TransitionScene*>(incoming.get())) {
        // The outgoing scene keeps running under the transition until the transition ends.
        t->start(running_);
        setRunning(t);
        // Stays off until the transition hands over in a later call, or until reset().
        dispatcher_->setEnabled(false);
        t->onEnter();
        return;
    }
    // The old scene leaves completely before the new one enters; this reference keeps it alive
    // until the function returns.
    RefPtr<Scene> outgoing(running_);
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        outgoing->cleanup();
        sceneLeft_ = true;
    }
    setRunning(incoming.get());
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

void Director::performFunctionInMainThread(std::function<void()> fn) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(fn));
        // Copied under the lock but called outside it, so a wake handler that queues more work
        // does not deadlock.
        wake = wake_;
    }
    if (wake)
        wake();
}

void Director::setWakeHandler(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    wake_ = std::move(wake);
}

void Director::mainLoop(float dt) {
    ++frames_;
    delta_ = dt;
    totalTime_ += dt;
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapped out so the functions run without the lock. What they queue themselves waits for
        // the next frame.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
    // Sound finishes and fades are delivered here, on the main thread, in step with game time;
    // sound goes on while the animation is stopped, as it does on a device.
    AudioEngine::update(dt);

    if (animating_) {
        // While pictures the last frame lacked are still to come, actions, timers and scene
        // changes stand still, but drawing goes on, which is how their arrival is noticed.
        if (!waitingForPictures_) {
            // Actions, timers and the transition advance before the scene change, so a transition
            // that finishes in this frame hands over before it is drawn.
            actions_->update(dt);
            scheduler_->update(dt);
            if (auto* t = dynamic_cast<TransitionScene*>(running_.get()))
                t->advance(dt);
            applyPendingScene();
            if (focus_)
                focus_->update();
        }
        drawScene();
    } else {
        applyPendingScene();
    }
    AutoreleasePool::drain();
    // Freed now, a scene that was replaced no longer holds its pictures; those no other scene
    // shows go, rather than the cache keeping every picture the game ever showed. They go on
    // the next frame, not on the one that changed scenes and drew the new one first.
    if (std::exchange(sceneLeftBefore_, false))
        TextureCache::getInstance().removeUnusedTextures();
    // Moves the mark on by one frame: a scene left in frame 10 is remembered here, and frame 11
    // removes the unused pictures.
    sceneLeftBefore_ = std::exchange(sceneLeft_, false);
}

// Tells how long the loop may rest: 0 asks for a frame at once, infinity means that nothing is due
// by itself.
double Director::secondsUntilWork() const {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!queue_.empty())
            return 0;
    }
    // The two scene marks keep frames coming until the delayed removal of pictures has run.
    if (AudioEngine::needsFrames() || next_ || sceneLeft_ || sceneLeftBefore_)
        return 0;
    // Actions and timers do not advance while the animation is stopped, so their due times do not
    // count.
    if (!animating_)
        return std::numeric_limits<double>::infinity();
    if (dynamic_cast<TransitionScene*>(running_.get()) || actions_->hasRunningActions())
        return 0;
    return scheduler_->secondsUntilDue();
}

void Director::drawScene() {
    // Leaves waitingForPictures_ untouched, so a run without drawing does not start waiting for
    // pictures.
    if (!renderer_ || !renderer_->keepsFrames())
        return;
    // The screen's bottom left is the origin of the frame; on a narrow screen that lies below
    // the window, which the frame then shows centred.
    const Rect screen = getScreenRect();
    // What this frame skips of pictures still to come decides whether the next one waits.
    TextureCache::getInstance().takeAwaitedDrawn();
    renderer_->beginFrame(screen.size, clear_);
    if (running_)
        running_->visit(*renderer_, AffineTransform::translation(-screen.minX(), -screen.minY()),
                        Tint{});
    // Drawn after the scene, and so on top of it.
    if (focus_)
        focus_->draw(*renderer_, AffineTransform::translation(-screen.minX(), -screen.minY()));
    renderer_->endFrame();
    waitingForPictures_ = TextureCache::getInstance().takeAwaitedDrawn();
}

void Director::bindKeyToTouch(KeyCode key, Node* node) {
    // Dropping the old binding first cancels its touch if the key is held; a null node thus simply
    // unbinds.
    unbindKeyToTouch(key);
    if (!node)
        return;
    KeyBinding b;
    b.node = node;
    // One id for each key, so keys held together act as separate fingers.
    b.touchId = kKeyTouchBase + static_cast<int>(key);
    keyBindings_[key] = b;
}

void Director::unbindKeyToTouch(KeyCode key) {
    auto it = keyBindings_.find(key);
    if (it == keyBindings_.end())
        return;
    // The release will no longer find this binding, so the touch is ended now rather than left
    // hanging.
    if (it->second.held)
        dispatcher_->touchCancelled(it->second.touchId);
    keyBindings_.erase(it);
}

void Director::unbindKeysOf(const Node* node) {
    for (auto it = keyBindings_.begin(); it != keyBindings_.end();) {
        if (it->second.node == node) {
            if (it->second.held)
                dispatcher_->touchCancelled(it->second.touchId);
            it = keyBindings_.erase(it);
        } else {
            ++it;
        }
    }
}

void Director::platformTouched() {
    if (focus_)
        focus_->touched();
}

// A key goes to the focus first, then to a bound node, and to the dispatcher's key handling only
// if neither takes it.
void Director::keyPressed(KeyCode key) {
    if (focus_ && focus_->keyPressed(key))
        return;
    auto it = keyBindings_.find(key);
    if (it == keyBindings_.end()) {
        dispatcher_->keyPressed(key);
        return;
    }
    KeyBinding& b = it->second;
    if (b.held)
        return;  // key repeat
    // Marked before the touch is sent, so a handler that unbinds the key also cancels the touch.
    b.held = true;
    Size s = b.node->getContentSize();
    dispatcher_->touchBegan(b.touchId, b.node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

void Director::keyReleased(KeyCode key) {
    if (focus_ && focus_->keyReleased(key))
        return;
    auto it = keyBindings_.find(key);
    if (it == keyBindings_.end()) {
        dispatcher_->keyReleased(key);
        return;
    }
    KeyBinding& b = it->second;
    // A key bound while it was already down has no touch to end.
    if (!b.held)
        return;
    b.held = false;
    Size s = b.node->getContentSize();
    // The centre is worked out afresh, so a node that moved during the press still gets the
    // release at its middle.
    dispatcher_->touchEnded(b.touchId, b.node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

// Ends the scenes, empties the services and zeroes the clock. The design, frame and safe width,
// the renderer and the wake handler stay as they were.
void Director::reset() {
    waitingForPictures_ = false;
    if (focus_)
        focus_->reset();
    dispatcher_->cancelAllTouches();
    keyBindings_.clear();
    next_ = nullptr;
    sceneLeft_ = false;
    sceneLeftBefore_ = false;
    if (running_) {
        RefPtr<Scene> old(running_);
        if (auto* t = dynamic_cast<TransitionScene*>(old.get())) {
            // The transition's own exit ends only the outgoing scene, so the incoming one is ended
            // here.
            Scene* in = t->getInScene();
            if (in->isRunning())
                in->onExit();
            in->cleanup();
        }
        if (old->isRunning())
            old->onExit();
        old->cleanup();
        setRunning(nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    // The first drain frees what leaving the scenes pooled; the second, below, takes what the
    // services pooled while letting go of their actions, timers and listeners.
    AutoreleasePool::drain();
    actions_->removeAll();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    dispatcher_->setEnabled(true);
    AutoreleasePool::drain();
    animating_ = true;
    ending_ = false;
    totalTime_ = 0;
    frames_ = 0;
    delta_ = 0;
}

}  // namespace mk
