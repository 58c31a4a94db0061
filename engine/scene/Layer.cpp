// SPDX-License-Identifier: MIT
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"

namespace mk {

Layer* Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setAnchorPoint(const Vec2& anchor) {
    // A layer positions by its corner until the game gives it an anchor to honour.
    ignoreAnchor_ = false;
    Node::setAnchorPoint(anchor);
}

}  // namespace mk
