// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "tests/support/RunningScene.h"

using namespace mk;

namespace {

struct TouchTest : RunningSceneTest {
    // Shared by all the listening layers of a test, so its order is the order in which they were
    // called. It grows from tap to tap until a test clears it.
    std::vector<std::string> log;

    // A full-screen layer whose listener logs "<name>:<phase>" and claims when `claim`.
    Layer* listeningLayer(const std::string& name, int z, bool claim, bool swallow,
                          EventListenerTouchOneByOne** out = nullptr) {
        Layer* layer = Layer::create();
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim flag are captured by copy because the callbacks run after this
        // helper has returned; the log is reached through the fixture.
        l->onTouchBegan = [=, this](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [=, this](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
        scene->addChild(layer, z);
        if (out)
            *out = l;
        return layer;
    }

    // A 100 x 100 button made without a picture.
    Button* button(const std::string& name, Vec2 centre, std::vector<std::string>& events) {
        Button* b = Button::create();
        b->setContentSize({100, 100});
        b->setPosition(centre);
        b->setName(name);
        // The events vector is held by reference and must outlive the last touch the button
        // reports; the name is copied.
        b->addTouchEventListener([&events, name](Ref*, Button::TouchEventType t) {
            // The event type's number is the index here, so the names must stand in the enum's
            // order.
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            events.push_back(name + ":" + names[static_cast<int>(t)]);
        });
        // Depth 5 puts the button above the listening layers, which the tests add at depths 0 to
        // 2.
        scene->addChild(b, 5);
        return b;
    }
};

}  // namespace

// The layers are added as bottom, top, middle but hear the touch by depth, 2 then 1 then 0, so the
// order of adding does not decide. All three claim and none swallows, so each logs both phases.
TEST_F(TouchTest, TopmostIsAskedFirstAndSwallowingHidesTheTouchBelow) {
    listeningLayer("bottom", 0, true, false);
    listeningLayer("top", 2, true, false);
    Layer* middle = listeningLayer("middle", 1, true, false);
    h.tap(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "middle:began", "bottom:began",
                                             "top:ended", "middle:ended", "bottom:ended"}));
    log.clear();
    middle->removeFromParent();
    // The wall takes the removed layer's depth. It claims and swallows, so the bottom layer logs
    // nothing, while the top one has been asked already.
    listeningLayer("wall", 1, true, true);
    h.tap(100, 100);
    EXPECT_EQ(log,
              (std::vector<std::string>{"top:began", "wall:began", "top:ended", "wall:ended"}));
}

TEST_F(TouchTest, OnlyAClaimingListenerHearsTheRestOfTheTouch) {
    listeningLayer("passer", 2, false, true);  // declines, so its swallowing does not matter
    listeningLayer("owner", 1, true, true);
    h.touchDown({10, 10});
    h.touchMove({20, 10});
    h.touchUp({20, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"passer:began", "owner:began", "owner:moved",
                                             "owner:ended"}));
}

TEST_F(TouchTest, DisabledListenerSeesNothing) {
    EventListenerTouchOneByOne* l = nullptr;
    listeningLayer("off", 1, true, true, &l);
    listeningLayer("under", 0, true, false);
    // The listener is switched off after it was registered. Though on top and set to swallow, it
    // must neither log nor keep the touch from the layer under it.
    l->setEnabled(false);
    h.tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"under:began", "under:ended"}));
}

// The button covers 150 to 250 on both axes, so (400, 400) is outside and (249, 249) just inside.
// The second press is released without a move, so no moved event comes between its began and
// ended.
TEST_F(TouchTest, ButtonReleasedOutsideReportsCancelledAndInsideEnded) {
    std::vector<std::string> ev;
    button("b", {200, 200}, ev);
    h.touchDown({200, 200});
    h.touchMove({400, 400});
    h.touchUp({400, 400});
    h.touchDown({180, 220});
    h.touchUp({249, 249});  // the edge still counts as inside
    EXPECT_EQ(
        ev, (std::vector<std::string>{"b:began", "b:moved", "b:cancelled", "b:began", "b:ended"}));
}

TEST_F(TouchTest, ButtonSwallowsAndIgnoresTouchesWhileHiddenOrOff) {
    std::vector<std::string> ev;
    listeningLayer("below", 0, true, false);
    Node* holder = Node::create();
    scene->addChild(holder, 5);
    Button* b = button("b", {200, 200}, ev);
    // The button changes parents so that it can be hidden through an ancestor while its own
    // visible flag stays set.
    b->removeFromParent();
    holder->addChild(b);
    h.tap(200, 200);
    // One tap gives two events, began and ended.
    EXPECT_EQ(ev.size(), 2u);
    EXPECT_TRUE(log.empty());  // swallowed

    holder->setVisible(false);  // an invisible ancestor hides the button from touches
    h.tap(200, 200);
    holder->setVisible(true);
    b->setTouchEnabled(false);
    h.tap(200, 200);
    h.tap(400, 400);  // outside
    EXPECT_EQ(ev.size(), 2u);
    // Three taps reach the layer, with the button hidden, switched off and missed, and each logs
    // began and ended: 3 x 2 = 6.
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(TouchTest, SecondFingerPressesAnotherButtonWhileTheFirstIsHeld) {
    std::vector<std::string> ev;
    button("left", {100, 500}, ev);
    button("right", {400, 500}, ev);
    // The last argument tells the fingers apart. Finger 0 stays down over a whole frame while
    // finger 1 presses and releases, and each release must go to the button its own finger
    // pressed.
    h.touchDown({100, 500}, 0);
    h.step();
    h.touchDown({400, 500}, 1);
    h.touchUp({400, 500}, 1);
    h.touchUp({100, 500}, 0);
    EXPECT_EQ(ev,
              (std::vector<std::string>{"left:began", "right:began", "right:ended", "left:ended"}));
}

TEST_F(TouchTest, ZoomOnPressScalesWhileHeldInside) {
    std::vector<std::string> ev;
    Button* b = button("b", {200, 200}, ev);
    b->setScale(0.5f);
    h.touchDown({200, 200});
    // Pressing enlarges the button from its own scale, 0.5 to 0.6, and the release must bring back
    // 0.5, not 1.
    EXPECT_FLOAT_EQ(b->getScale(), 0.6f);
    h.touchUp({200, 200});
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
    b->setPressedActionEnabled(false);
    h.touchDown({200, 200});
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
    h.touchUp({200, 200});
}

TEST_F(TouchTest, KeysReachKeyboardListenersAndABoundKeyHoldsATouch) {
    std::vector<KeyCode> keys;
    Layer* layer = Layer::create();
    auto* kl = EventListenerKeyboard::create();
    kl->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(kl, layer);
    scene->addChild(layer);
    h.keyBack();
    EXPECT_EQ(keys, std::vector<KeyCode>{KeyCode::Back});

    std::vector<std::string> ev;
    Button* lever = button("lever", {288, 168}, ev);
    // The bound key acts as a finger on the lever: pressing it begins a touch, which is held over
    // the frame until the key's release ends it.
    Director::getInstance()->bindKeyToTouch(KeyCode::Space, lever);
    h.keyPress(KeyCode::Space);
    h.keyPress(KeyCode::Space);  // auto-repeat does not press again
    h.step();
    h.keyRelease(KeyCode::Space);
    EXPECT_EQ(ev, (std::vector<std::string>{"lever:began", "lever:ended"}));
    EXPECT_EQ(keys.size(), 1u);  // the bound key is not also a key event
}

TEST_F(TouchTest, ListenersOutsideTheRunningSceneHearNothing) {
    Layer* off = Layer::create();
    // The layer has no parent yet, so this reference keeps it alive through the first tap. It is
    // given back at the end, when the scene holds the layer.
    off->retain();
    auto* l = EventListenerTouchOneByOne::create();
    int heard = 0;
    // Counts the call and claims the touch, since the raised count is above zero.
    l->onTouchBegan = [&](Touch*, Event*) { return ++heard > 0; };
    off->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, off);
    h.tap(10, 10);
    EXPECT_EQ(heard, 0);
    // Joining the scene is enough for the listener to be heard; it is not registered again.
    scene->addChild(off);
    h.tap(10, 10);
    EXPECT_EQ(heard, 1);
    off->release();
}
