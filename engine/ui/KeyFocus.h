// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/InputFocus.h"

namespace mk {

class Button;
class Node;
class PageView;

// Every screen by the keyboard or a pad. The arrow keys (a pad's d-pad) move a visible focus
// over the buttons of the screen on top (and the nodes that carry a KeyPress), in reading order
// (rows from the top, each from the left), skipping hidden buttons and those that take no
// touch; Enter or Space (a pad's main button) presses the focused button as a finger would. Left
// and right turn a page view on that screen instead. The screen on top is what lies in front of the
// frontmost touch blocker (an overlay that swallows every touch). The focus shows only once a key
// has moved or asked for it, and a touch from a finger or the mouse hides it again; keys it does
// not take, and every key while no button is in reach, go on to the bindings and listeners as
// before (Space held on the machine is still the lever).
class KeyFocus : public InputFocus {
public:
    static KeyFocus& instance();
    // Makes the director offer its keys to the focus; idempotent.
    static void install();

    bool keyPressed(KeyCode key) override;
    bool keyReleased(KeyCode key) override;
    void touched() override;
    void update() override;
    void draw(Renderer& renderer, const AffineTransform& toFrame) override;
    void reset() override;

    bool isShown() const { return shown_; }
    // A button, or a node that carries a KeyPress.
    Node* focused() const { return focused_.get(); }
    // What the focus can stop at, in reading order.
    std::vector<Node*> candidates() const;
    // The page view in reach, if any.
    PageView* pageView() const;

private:
    KeyFocus() = default;
    bool move(int step);
    bool showOrPress(KeyCode key);

    bool shown_ = false;
    RefPtr<Node> focused_;
    RefPtr<Node> pressed_;  // held down by pressKey_
    KeyCode pressKey_ = KeyCode::None;
    std::set<KeyCode> taken_;  // pressed keys whose release belongs to the focus too
    RefPtr<Node> ring_;
};

}  // namespace mk
