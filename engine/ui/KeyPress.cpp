// SPDX-License-Identifier: MIT
#include "engine/ui/KeyPress.h"

#include <utility>

#include "engine/scene/Node.h"

namespace mk {

// Hangs a callback on a node through its user-object slot and finds it there again by type; a null
// node or another kind of object yields null.
RefPtr<KeyPress> KeyPress::attach(Node* node, std::function<void()> press) {
    if (!node)
        return nullptr;
    RefPtr<KeyPress> keyPress(new KeyPress());
    keyPress->release();  // the RefPtr's is the one reference
    keyPress->press_ = std::move(press);
    node->setUserObject(keyPress.get());
    return keyPress;
}

KeyPress* KeyPress::of(const Node* node) {
    return node ? dynamic_cast<KeyPress*>(node->getUserObject()) : nullptr;
}

}  // namespace mk
