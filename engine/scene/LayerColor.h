// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Layer.h"

namespace mk {

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    // Window-sized.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    std::string typeName() const override { return "LayerColor"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) override;
};

}  // namespace mk
