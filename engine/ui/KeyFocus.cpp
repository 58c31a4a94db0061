// SPDX-License-Identifier: MIT
#include "engine/ui/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyPress.h"
#include "engine/ui/PageView.h"

namespace mk {

namespace {

constexpr float kRingGap = 4;    // between the button's edge and the ring
constexpr float kRingWidth = 3;  // of each of the ring's four bars
constexpr float kOutlineWidth = 2;
const Color4B kRingColor(255, 214, 64, 255);
const Color4B kOutlineColor(40, 20, 0, 230);

// Nodes in drawing order: negative z children, the node, then the rest.
void inDrawOrder(Node* node, std::vector<Node*>& out) {
    const auto& kids = node->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) inDrawOrder(kids[i], out);
    out.push_back(node);
    for (; i < kids.size(); ++i) inDrawOrder(kids[i], out);
}

// What is drawn after the frontmost touch blocker (all of the scene without one).
std::vector<Node*> inReach() {
    Director* director = Director::getInstance();
    std::vector<Node*> order;
    Scene* scene = director->getRunningScene();
    if (!scene || !director->getEventDispatcher()->isEnabled())
        return order;
    inDrawOrder(scene, order);
    if (Node* blocker = director->getEventDispatcher()->frontmostBlocker()) {
        auto at = std::find(order.begin(), order.end(), blocker);
        if (at != order.end())
            order.erase(order.begin(), at);
    }
    return order;
}

bool onScreen(const Rect& box) {
    const Rect screen = Director::getInstance()->getScreenRect();
    return box.size.width > 0 && box.size.height > 0 && box.maxX() > screen.minX() &&
           box.minX() < screen.maxX() && box.maxY() > screen.minY() && box.minY() < screen.maxY();
}

bool shows(const Node* n) {
    return n->isRunning() && n->isVisibleOnScreen() && n->getDisplayedOpacity() > 0 &&
           onScreen(n->getWorldBoundingBox());
}

bool pressable(const Node* n) {
    if (auto* b = dynamic_cast<const Button*>(n))
        return b->isTouchEnabled() && b->isEnabled() && shows(b);
    return KeyPress::of(n) && shows(n);
}

}  // namespace

KeyFocus& KeyFocus::instance() {
    static KeyFocus* focus = new KeyFocus();  // lives as long as the program, as the director
    return *focus;
}

void KeyFocus::install() {
    Director::getInstance()->setInputFocus(&instance());
}

std::vector<Node*> KeyFocus::candidates() const {
    std::vector<Node*> buttons;
    for (Node* n : inReach())
        if (pressable(n))
            buttons.push_back(n);
    // Reading order: top to bottom in rows (centres within half a button's height of the row's
    // first share its row), each row left to right.
    std::stable_sort(buttons.begin(), buttons.end(), [](const Node* a, const Node* b) {
        return a->getWorldBoundingBox().midY() > b->getWorldBoundingBox().midY();
    });
    std::vector<Node*> ordered;
    for (std::size_t i = 0; i < buttons.size();) {
        const Rect first = buttons[i]->getWorldBoundingBox();
        std::size_t j = i + 1;
        while (j < buttons.size()) {
            const Rect box = buttons[j]->getWorldBoundingBox();
            if (first.midY() - box.midY() > std::min(first.size.height, box.size.height) / 2)
                break;
            ++j;
        }
        std::stable_sort(
            buttons.begin() + static_cast<std::ptrdiff_t>(i),
            buttons.begin() + static_cast<std::ptrdiff_t>(j), [](const Node* a, const Node* b) {
                return a->getWorldBoundingBox().midX() < b->getWorldBoundingBox().midX();
            });
        ordered.insert(ordered.end(), buttons.begin() + static_cast<std::ptrdiff_t>(i),
                       buttons.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    return ordered;
}

PageView* KeyFocus::pageView() const {
    PageView* found = nullptr;
    for (Node* n : inReach())
        if (auto* p = dynamic_cast<PageView*>(n); p && p->isRunning() && p->isVisibleOnScreen() &&
                                                  p->isTouchEnabled() && p->getPages().size() > 1)
            found = p;  // the last drawn is the one on top
    return found;
}

bool KeyFocus::move(int step) {
    const std::vector<Node*> buttons = candidates();
    if (buttons.empty())
        return false;
    auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
    if (!shown_ || at == buttons.end()) {
        // The first key shows where the focus is before it moves anything.
        focused_ = at != buttons.end() ? *at : buttons.front();
    } else {
        const auto n = static_cast<std::ptrdiff_t>(buttons.size());
        const std::ptrdiff_t i = ((at - buttons.begin()) + step + n) % n;
        focused_ = buttons[static_cast<std::size_t>(i)];
    }
    shown_ = true;
    return true;
}

bool KeyFocus::showOrPress(KeyCode key) {
    const std::vector<Node*> buttons = candidates();
    const bool inReachNow =
        focused_ && std::find(buttons.begin(), buttons.end(), focused_.get()) != buttons.end();
    if (shown_ && inReachNow) {
        if (pressed_)
            return true;  // one press at a time
        RefPtr<Node> target = focused_;
        auto* button = dynamic_cast<Button*>(target.get());
        if (!button || button->pressByKey()) {
            pressed_ = target;
            pressKey_ = key;
        }
        return true;
    }
    // Space held on a screen that binds it (the lever) stays the binding until the focus shows.
    if (buttons.empty() || (key == KeyCode::Space && !shown_ &&
                            Director::getInstance()->isKeyBoundToTouch(KeyCode::Space)))
        return false;
    return move(0);
}

bool KeyFocus::keyPressed(KeyCode key) {
    bool taken = false;
    switch (key) {
        case KeyCode::Left:
        case KeyCode::Right:
            if (PageView* pages = pageView()) {
                pages->scrollToPage(pages->getCurrentPageIndex() + (key == KeyCode::Left ? -1 : 1));
                taken = true;
                break;
            }
            taken = move(key == KeyCode::Left ? -1 : 1);
            break;
        case KeyCode::Up:
        case KeyCode::Down:
            taken = move(key == KeyCode::Up ? -1 : 1);
            break;
        case KeyCode::Enter:
        case KeyCode::Space:
            taken = showOrPress(key);
            break;
        default:
            break;
    }
    if (taken)
        taken_.insert(key);
    return taken;
}

bool KeyFocus::keyReleased(KeyCode key) {
    if (pressed_ && key == pressKey_) {
        RefPtr<Node> target = std::exchange(pressed_, nullptr);
        pressKey_ = KeyCode::None;
        // One hidden meanwhile hears a cancel, as a finger that slid off.
        if (auto* button = dynamic_cast<Button*>(target.get()))
            button->releaseByKey(!button->isVisibleOnScreen());
        else if (KeyPress* press = KeyPress::of(target.get()); press && pressable(target.get()))
            press->run();
    }
    return taken_.erase(key) != 0;
}

void KeyFocus::touched() {
    shown_ = false;
}

void KeyFocus::update() {
    if (!shown_ || !focused_)
        return;
    const std::vector<Node*> buttons = candidates();
    if (std::find(buttons.begin(), buttons.end(), focused_.get()) == buttons.end()) {
        // Its screen went or was covered: the focus goes to the first button of what is on top
        // now, and shows nothing while nothing is in reach.
        focused_ = buttons.empty() ? nullptr : buttons.front();
    }
}

void KeyFocus::draw(Renderer& renderer, const AffineTransform& toFrame) {
    if (!shown_ || !focused_)
        return;
    // A bright ring inside a dark one, so that it shows on the light title and the dark machine.
    if (!ring_) {
        ring_ = Node::create();
        for (int i = 0; i < 8; ++i)
            ring_->addChild(LayerColor::create(i < 4 ? kOutlineColor : kRingColor, 1, 1));
    }
    const Rect box = focused_->getWorldBoundingBox();
    const auto& kids = ring_->getChildren();
    for (int ring = 0; ring < 2; ++ring) {
        const float width = ring == 0 ? kOutlineWidth : kRingWidth;
        const float out = kRingGap + kRingWidth + (ring == 0 ? kOutlineWidth : 0);
        const float x0 = box.minX() - out, y0 = box.minY() - out;
        const float w = box.size.width + 2 * out, h = box.size.height + 2 * out;
        const Rect bars[4] = {{x0, y0, w, width},
                              {x0, y0 + h - width, w, width},
                              {x0, y0, width, h},
                              {x0 + w - width, y0, width, h}};
        for (int i = 0; i < 4; ++i) {
            Node* bar = kids[static_cast<std::size_t>(ring * 4 + i)];
            bar->setPosition(bars[i].origin);
            bar->setContentSize(bars[i].size);
        }
    }
    ring_->visit(renderer, toFrame, Tint{});
}

void KeyFocus::reset() {
    shown_ = false;
    focused_ = nullptr;
    if (auto* button = dynamic_cast<Button*>(pressed_.get()))
        button->releaseByKey(true);
    pressed_ = nullptr;
    pressKey_ = KeyCode::None;
    taken_.clear();
    ring_ = nullptr;
}

}  // namespace mk
