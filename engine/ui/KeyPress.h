// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/base/Ref.h"

namespace mk {

class Node;

// What a key press on a node does, for what a screen draws as a picture with its own touch
// handling rather than as a button (a strip of icons): the keyboard focus stops at a node that
// carries one in its user-object slot, as at a button, and runs it when the press key comes up.
class KeyPress : public Ref {
public:
    // The node's user-object slot does not own what it holds: the caller keeps the returned
    // reference for as long as the node may be focused (the owner of the node, as a member).
    static RefPtr<KeyPress> attach(Node* node, std::function<void()> press);
    // The one `node` carries, if any.
    static KeyPress* of(const Node* node);
    void run() const {
        if (press_)
            press_();
    }

private:
    KeyPress() = default;
    std::function<void()> press_;
};

}  // namespace mk
