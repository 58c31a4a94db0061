// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Node.h"

namespace mk {

// The root of what the director shows; sized to the visible area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string typeName() const override { return "Scene"; }
    void setAnchorPoint(const Vec2& anchor) override;
    bool followsWindowWidth() const override { return true; }
};

}  // namespace mk
