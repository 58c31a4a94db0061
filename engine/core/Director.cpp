#include "engine/core/Director.h"

#include "engine/audio/AudioEngine.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Trace.h"
#include "engine/render/Renderer.h"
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
    setTraceClock([this] { return totalTime_; });
}

Director::~Director() {
    reset();
    delete dispatcher_;
    delete actions_;
    delete scheduler_;
}

Size Director::getVisibleSize() const {
    if (design_.height <= 0)
        return frame_;
    if (frame_.height <= 0)
        return design_;
    return {design_.height * frame_.width / frame_.height, design_.height};
}

float Director::getContentScale() const {
    return design_.height > 0 ? frame_.height / design_.height : 1.0f;
}

void Director::setDesignResolution(float width, float height) {
    design_ = {width, height};
}
void Director::setFrameSize(float pixelWidth, float pixelHeight) {
    frame_ = {pixelWidth, pixelHeight};
}

void Director::end() {
    if (!ending_)
        trace("app.end");
    ending_ = true;
}

void Director::setRunning(Scene* scene) {
    if (scene)
        scene->retain();
    if (running_)
        running_->release();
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
    scene->retain();
    if (next_)
        next_->release();
    next_ = scene;
}

Scene* Director::getCurrentScene() const {
    if (next_) {
        if (auto* t = dynamic_cast<TransitionScene*>(next_))
            return t->getInScene();
        return next_;
    }
    if (auto* t = dynamic_cast<TransitionScene*>(running_))
        return t->getInScene();
    return running_;
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(running_) != nullptr;
}

void Director::applyPendingScene() {
    // A transition that has run its time hands over to its incoming scene.
    if (auto* t = dynamic_cast<TransitionScene*>(running_); t && (t->isFinished() || next_)) {
        RefPtr<TransitionScene> keep(t);
        RefPtr<Scene> in(t->getInScene());
        t->onExit();  // also ends the outgoing scene
        t->cleanup();
        setRunning(in.get());
        dispatcher_->setEnabled(true);
        in->onEnterTransitionDidFinish();
    }
    if (!next_)
        return;
    RefPtr<Scene> incoming(next_);
    next_->release();
    next_ = nullptr;
    dispatcher_->cancelAllTouches();
    if (auto* t = dynamic_cast<TransitionScene*>(incoming.get())) {
        // The outgoing scene keeps running under the transition until the transition ends.
        t->start(running_);
        setRunning(t);
        dispatcher_->setEnabled(false);
        t->onEnter();
        return;
    }
    RefPtr<Scene> outgoing(running_);
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        outgoing->cleanup();
    }
    setRunning(incoming.get());
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

void Director::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::mainLoop(float dt) {
    ++frames_;
    delta_ = dt;
    totalTime_ += dt;
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
    // Sound finishes and fades are delivered here, on the main thread, in step with game time;
    // sound goes on while the animation is stopped, as it does on a device.
    AudioEngine::update(dt);

    if (animating_) {
        actions_->update(dt);
        scheduler_->update(dt);
        if (auto* t = dynamic_cast<TransitionScene*>(running_))
            t->advance(dt);
        applyPendingScene();
        drawScene();
    } else {
        applyPendingScene();
    }
    AutoreleasePool::drain();
}

void Director::drawScene() {
    if (!renderer_)
        return;
    renderer_->beginFrame(getVisibleSize(), clear_);
    if (running_)
        running_->visit(*renderer_, AffineTransform::identity(), Tint{});
    renderer_->endFrame();
}

void Director::bindKeyToTouch(KeyCode key, Node* node) {
    unbindKeyToTouch(key);
    if (!node)
        return;
    KeyBinding b;
    b.node = node;
    b.touchId = kKeyTouchBase + static_cast<int>(key);
    keyBindings_[key] = b;
}

void Director::unbindKeyToTouch(KeyCode key) {
    auto it = keyBindings_.find(key);
    if (it == keyBindings_.end())
        return;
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

void Director::keyPressed(KeyCode key) {
    auto it = keyBindings_.find(key);
    if (it == keyBindings_.end()) {
        dispatcher_->keyPressed(key);
        return;
    }
    KeyBinding& b = it->second;
    if (b.held)
        return;  // key repeat
    b.held = true;
    Size s = b.node->getContentSize();
    dispatcher_->touchBegan(b.touchId, b.node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

void Director::keyReleased(KeyCode key) {
    auto it = keyBindings_.find(key);
    if (it == keyBindings_.end()) {
        dispatcher_->keyReleased(key);
        return;
    }
    KeyBinding& b = it->second;
    if (!b.held)
        return;
    b.held = false;
    Size s = b.node->getContentSize();
    dispatcher_->touchEnded(b.touchId, b.node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

void Director::reset() {
    dispatcher_->cancelAllTouches();
    keyBindings_.clear();
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        RefPtr<Scene> old(running_);
        if (auto* t = dynamic_cast<TransitionScene*>(old.get())) {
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
