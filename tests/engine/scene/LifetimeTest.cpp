// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"

using namespace mk;

// These cases matter most under the address sanitizer: each one touches a node after it has
// removed itself, inside the callback that removed it.

namespace {

// An overlay that removes itself from its own button and then still uses its members.
class Overlay : public Layer {
public:
    static Overlay* create() { return createNode<Overlay>(); }
    bool init() override {
        // The base class is set up before the button is added as a child.
        Layer::init();
        close_ = Button::create();
        close_->setContentSize({80, 80});
        close_->setPosition(100, 100);
        // The handler captures this and is stored in a button that the overlay itself owns as a
        // child, so removing the overlay puts the running handler's own objects at stake.
        close_->addTouchEventListener([this](Ref*, Button::TouchEventType t) {
            if (t != Button::TouchEventType::Ended)
                return;
            // The lines below still use members. That works because the parent's reference is
            // given up at the end of the frame and not here, as RemovedNodeLivesUntilTheFrameEnds
            // checks.
            removeFromParent();
            closed_ = true;
            close_->setTouchEnabled(false);
            if (onClosed)
                onClosed(this);
        });
        addChild(close_);
        return true;
    }
    // May be left empty. It is called last, after the overlay has finished with its own state.
    std::function<void(Overlay*)> onClosed;

private:
    // Not an owning pointer: the button stays alive through the overlay's list of children.
    Button* close_ = nullptr;
    bool closed_ = false;
};

}  // namespace

TEST(Lifetime, LayerRemovesItselfFromItsOwnButtonHandler) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Overlay* overlay = Overlay::create();
    Overlay* reported = nullptr;
    overlay->onClosed = [&](Overlay* o) { reported = o; };
    scene->addChild(overlay, 10);
    // Hits the centre of the close button, which was placed at this point.
    h.tap(100, 100);
    EXPECT_EQ(reported, overlay);
    EXPECT_EQ(scene->getChildrenCount(), 0);
    h.step();  // freed at the end of this frame
    // Taps the same spot once the overlay is gone. A touch target still remembered from the first
    // tap would be used after it was freed; the local pointers are stale too and must not be
    // followed.
    h.tap(100, 100);
}

TEST(Lifetime, LayerRemovesItselfFromItsOwnActionAndTimer) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Layer* a = Layer::create();
    Layer* b = Layer::create();
    scene->addChild(a);
    scene->addChild(b);
    int aSteps = 0, bSteps = 0;
    // The callback runs inside the action that belongs to the node it removes, so the sequence has
    // to survive its target leaving the scene.
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                      a->removeFromParent();
                                      a->setOpacity(10);
                                      ++aSteps;
                                  })));
    b->schedule(
        [&](float) {
            b->removeFromParent();
            b->setName("gone");
            ++bSteps;
        },
        0.001f, "t");  // many catch-up calls are due in the frame that removes it
    h.advance(0.5);
    EXPECT_EQ(aSteps, 1);
    EXPECT_EQ(bSteps, 1);  // removal cleans up the timer within its own catch-up
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

TEST(Lifetime, SceneReplacedInsideATimer) {
    Harness h;
    Scene* first = Scene::create();
    Director::getInstance()->runWithScene(first);
    Scene* second = Scene::create();
    // The scene is handed over only when the timer fires, some frames from now. Without this
    // reference the pool would free it first.
    second->retain();
    int firstTicks = 0;
    first->schedule(
        [&](float) {
            ++firstTicks;
            Director::getInstance()->replaceScene(second);
            first->setName("still alive");
        },
        0.05f, "t");
    // Long enough for a second tick at 0.05 intervals, so a count of 1 shows that the replacement
    // stopped the timer.
    h.advance(0.1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    EXPECT_EQ(firstTicks, 1);
    h.advance(0.5);
    EXPECT_EQ(firstTicks, 1);  // the old scene's timers ended with it
    // Balances the retain above.
    second->release();
}

TEST(Lifetime, CrossFadeShowsTheNewSceneAfterItsDurationAndHoldsTouchesMeanwhile) {
    Harness h;
    Scene* first = Scene::create();
    Director::getInstance()->runWithScene(first);
    Scene* second = Scene::create();
    int touched = 0;
    Button* b = Button::create();
    // With its anchor at the corner the button covers the area from the origin up, so the taps at
    // (10, 10) can miss only because touches are held back.
    b->setContentSize({768, 1024});
    b->setAnchorPoint({0, 0});
    b->addTouchEventListener([&](Ref*, Button::TouchEventType t) {
        if (t == Button::TouchEventType::Began)
            ++touched;
    });
    second->addChild(b);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, second));
    // The destination counts as the current scene at once, before the fade has drawn a frame.
    EXPECT_EQ(Director::getInstance()->getCurrentScene(), second);
    h.step();
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    h.tap(10, 10);
    EXPECT_EQ(touched, 0);
    h.advance(0.5);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    // The same tap as before now arrives, so the fade held touches back only while it ran.
    h.tap(10, 10);
    EXPECT_EQ(touched, 1);
}

TEST(Lifetime, RemovedNodeLivesUntilTheFrameEnds) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    // This frame's end drops the reference from creation, which leaves the parent's alone.
    h.step();
    n->retain();
    // One reference from the parent and one from this test.
    EXPECT_EQ(n->getReferenceCount(), 2);
    n->removeFromParent();
    EXPECT_EQ(n->getReferenceCount(), 2);  // the parent's reference waits in the pool
    h.step();
    EXPECT_EQ(n->getReferenceCount(), 1);
    n->release();
}
