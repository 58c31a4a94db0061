// SPDX-License-Identifier: MIT
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace mk {

// Builds a scene of the director's visible size, with a centred anchor and ignoreAnchor_ set until
// setAnchorPoint() clears it.
Scene* Scene::create() {
    return createNode<Scene>();
}

bool Scene::init() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

void Scene::setAnchorPoint(const Vec2& anchor) {
    ignoreAnchor_ = false;
    Node::setAnchorPoint(anchor);
}

}  // namespace mk
