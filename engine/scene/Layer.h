// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Node.h"

namespace mk {

// A full-window container. Like a scene it positions by its corner until an anchor point is
// set on it; from then on it honours the anchor.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string typeName() const override { return "Layer"; }
    void setAnchorPoint(const Vec2& anchor) override;
    bool followsWindowWidth() const override { return true; }
};

}  // namespace mk
