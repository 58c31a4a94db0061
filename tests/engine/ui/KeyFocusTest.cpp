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
#include "engine/ui/KeyFocus.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/PageView.h"
#include "tests/support/RunningScene.h"

using namespace mk;

namespace {

struct KeyFocusTest : RunningSceneTest {
    std::vector<std::string> events;

    void SetUp() override {
        KeyFocus::install();
        RunningSceneTest::SetUp();
    }
    Button* button(Node* parent, const std::string& name, Vec2 at, int z = 0) {
        Button* b = Button::create();
        b->setContentSize({100, 40});
        b->setPosition(at);
        b->setName(name);
        b->addTouchEventListener([this, name](Ref*, Button::TouchEventType t) {
            const char* kinds[] = {"began", "moved", "ended", "canceled"};
            events.push_back(name + " " + kinds[static_cast<int>(t)]);
        });
        parent->addChild(b, z);
        return b;
    }
    void key(KeyCode k) {
        h.keyPress(k);
        h.step();
        h.keyRelease(k);
        h.step();
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (Node* n : KeyFocus::instance().candidates()) out.push_back(n->getName());
        return out;
    }
    static std::string focused() {
        Node* b = KeyFocus::instance().focused();
        return KeyFocus::instance().isShown() && b ? b->getName() : "";
    }
};

}  // namespace

// Rows from the top, each from the left; hidden, see-through, touch-off and disabled buttons
// and those off the screen are left out.
TEST_F(KeyFocusTest, ButtonsInReadingOrderSkippingHiddenAndLockedOnes) {
    button(scene, "bottom", {300, 100});
    button(scene, "right", {400, 600});
    button(scene, "left", {100, 610});  // the same row, a little higher
    button(scene, "top", {250, 900});
    button(scene, "hidden", {250, 800})->setVisible(false);
    button(scene, "clear", {250, 700})->setOpacity(0);
    button(scene, "locked", {250, 500})->setTouchEnabled(false);
    button(scene, "disabled", {250, 400})->setEnabled(false);
    button(scene, "away", {2000, 400});
    Node* parent = Node::create();
    parent->setVisible(false);
    scene->addChild(parent);
    button(parent, "in a hidden parent", {250, 300});
    h.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "left", "right", "bottom"}));
}

// The first key shows the focus where it is without moving it; then down and right go
// forward, up and left back, round the ends. Enter presses as a finger would, from press to
// release; a touch hides the focus, and the next key shows it where it was.
TEST_F(KeyFocusTest, KeysShowMoveAndPressAndATouchHidesTheFocus) {
    button(scene, "one", {200, 800});
    button(scene, "two", {200, 600});
    button(scene, "three", {200, 400});
    h.step();
    EXPECT_FALSE(KeyFocus::instance().isShown());
    key(KeyCode::Down);
    EXPECT_EQ(focused(), "one");
    key(KeyCode::Down);
    EXPECT_EQ(focused(), "two");
    key(KeyCode::Right);
    EXPECT_EQ(focused(), "three");
    key(KeyCode::Down);
    EXPECT_EQ(focused(), "one") << "round the end";
    key(KeyCode::Up);
    EXPECT_EQ(focused(), "three");
    key(KeyCode::Left);
    EXPECT_EQ(focused(), "two");
    EXPECT_TRUE(events.empty());

    h.keyPress(KeyCode::Enter);
    EXPECT_EQ(events, std::vector<std::string>{"two began"});
    EXPECT_TRUE(static_cast<Button*>(KeyFocus::instance().focused())->isHighlighted());
    h.keyRelease(KeyCode::Enter);
    EXPECT_EQ(events, (std::vector<std::string>{"two began", "two ended"}));

    h.tap({10, 10});
    EXPECT_FALSE(KeyFocus::instance().isShown());
    key(KeyCode::Enter);  // shows, presses nothing
    EXPECT_EQ(focused(), "two");
    EXPECT_EQ(events.size(), 2u);
}

// An overlay that swallows every touch is the screen on top: only its buttons are in reach,
// and the focus moves onto them when it opens over the one focused below.
TEST_F(KeyFocusTest, OnlyTheButtonsInFrontOfTheFrontmostBlockerAreInReach) {
    button(scene, "below", {200, 600});
    h.step();
    key(KeyCode::Down);
    ASSERT_EQ(focused(), "below");

    Layer* overlay = Layer::create();
    auto* blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->setBlocksEverythingBelow(true);
    blocker->onTouchBegan = [](Touch*, Event*) { return true; };
    overlay->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, overlay);
    scene->addChild(overlay, 10);
    button(overlay, "cancel", {200, 400});
    button(overlay, "leave", {200, 500});
    h.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"leave", "cancel"}));
    EXPECT_EQ(focused(), "leave");

    overlay->removeFromParent();
    h.step();
    EXPECT_EQ(focused(), "below");
}

// Space held for a binding (the lever) stays the binding while the focus is hidden; Enter, or
// an arrow, brings the focus, and then Space presses the focused button.
TEST_F(KeyFocusTest, ABoundSpaceStaysItsBindingUntilTheFocusShows) {
    Button* lever = button(scene, "lever", {300, 100});
    lever->setOpacity(0);  // an invisible touch area, as the lever's is
    button(scene, "menu", {300, 700});
    Director::getInstance()->bindKeyToTouch(KeyCode::Space, lever);
    h.step();
    key(KeyCode::Space);
    EXPECT_EQ(events, (std::vector<std::string>{"lever began", "lever ended"}));
    EXPECT_FALSE(KeyFocus::instance().isShown());
    key(KeyCode::Down);
    key(KeyCode::Space);
    EXPECT_EQ(events,
              (std::vector<std::string>{"lever began", "lever ended", "menu began", "menu ended"}));
    Director::getInstance()->unbindKeyToTouch(KeyCode::Space);
}

// Left and right turn the page view on top; the arrows go on to the listeners when nothing is
// in reach.
TEST_F(KeyFocusTest, LeftAndRightTurnThePageViewAndFreeKeysReachTheListeners) {
    PageView* pages = PageView::create();
    pages->setContentSize({576, 1024});
    for (int i = 0; i < 3; ++i) {
        Node* page = Node::create();
        page->setContentSize({576, 1024});
        pages->addPage(page);
    }
    scene->addChild(pages);
    std::vector<KeyCode> heard;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k, Event*) { heard.push_back(k); };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    h.step();
    key(KeyCode::Right);
    key(KeyCode::Right);
    key(KeyCode::Right);
    h.advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    key(KeyCode::Left);
    h.advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_TRUE(heard.empty());
    key(KeyCode::Down);
    EXPECT_EQ(heard, std::vector<KeyCode>{KeyCode::Down}) << "no button takes it";
}

// The virtual pad goes through the pads' one mapping, the app's: here the d-pad is the arrows,
// A and the trigger one Space however many of them are held, B the back key, Start the menu key.
TEST_F(KeyFocusTest, APadsInputsAreTheKeysTheAppGaveThem) {
    const PadKeys before = padKeys();
    PadKeys map;
    map.mainButton = KeyCode::Space;
    map.secondButton = KeyCode::Back;
    map.rightTrigger = KeyCode::Space;
    map.startButton = KeyCode::Menu;
    map.dpadUp = KeyCode::Up;
    setPadKeys(map);
    std::vector<std::string> heard;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode k, Event*) { heard.push_back("+" + keyName(k)); };
    keys->onKeyReleased = [&](KeyCode k, Event*) { heard.push_back("-" + keyName(k)); };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    h.step();
    h.padTap(PadButton::DPadUp);
    h.padTap(PadButton::B);
    h.padTap(PadButton::Start);
    h.padPress(PadButton::A);
    h.padPress(PadButton::RightTrigger, 1);
    h.padRelease(PadButton::A);
    h.padRelease(PadButton::RightTrigger, 1);
    h.padTap(PadButton::X);  // nothing the game uses
    EXPECT_EQ(heard, (std::vector<std::string>{"+up", "-up", "+back", "-back", "+menu", "-menu",
                                               "+space", "-space"}));
    setPadKeys(before);
}

// A button whose view closes on the press (as the result's back button does) hears nothing on
// the key's release: its handler may belong to the view that went.
TEST_F(KeyFocusTest, AButtonThatLeftOnThePressHearsNothingMore) {
    Layer* view = Layer::create();
    scene->addChild(view);
    Button* back = button(view, "back", {200, 500});
    back->addTouchEventListener([this, view](Ref*, Button::TouchEventType t) {
        events.push_back(t == Button::TouchEventType::Began ? "began" : "after");
        if (t == Button::TouchEventType::Began)
            view->removeFromParent();
    });
    h.step();
    key(KeyCode::Down);
    h.keyPress(KeyCode::Enter);
    h.step();
    h.keyRelease(KeyCode::Enter);
    EXPECT_EQ(events, std::vector<std::string>{"began"});
}

// A picture with its own touch handling joins the buttons when it carries a KeyPress: the focus
// stops at it in reading order and its press runs when the key comes up.
TEST_F(KeyFocusTest, ANodeWithAKeyPressIsReachedAndPressedLikeAButton) {
    button(scene, "button", {100, 800});
    Node* icon = Node::create();
    icon->setContentSize({80, 80});
    icon->setPosition(100, 500);
    icon->setName("icon");
    scene->addChild(icon);
    int runs = 0;
    RefPtr<KeyPress> press = KeyPress::attach(icon, [&] { ++runs; });
    h.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"button", "icon"}));
    key(KeyCode::Down);
    key(KeyCode::Down);
    ASSERT_EQ(focused(), "icon");
    h.keyPress(KeyCode::Enter);
    EXPECT_EQ(runs, 0);
    h.keyRelease(KeyCode::Enter);
    EXPECT_EQ(runs, 1);
    icon->setVisible(false);
    h.step();
    EXPECT_EQ(names(), std::vector<std::string>{"button"});
}
