// SPDX-License-Identifier: MIT
#include "engine/scene/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace mk {

// Fills its content rectangle with one flat colour: initWithColor splits the given colour into the
// node's colour and opacity, and the draw pass hands them back to draw already combined with what
// the ancestors pass down.
LayerColor* LayerColor::create() {
    return createNode<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createNodeWith<LayerColor>(&LayerColor::initWithColor, color, width, height);
}

bool LayerColor::init() {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init sets the size to the window's, so it has to run before the requested size is
    // applied; the other way round every layer would be window-sized.
    Layer::init();
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld, Color4B color) {
    if (color.a == 0)
        return;
    renderer.drawQuad(nullptr, Rect(), Rect(0, 0, contentSize_.width, contentSize_.height), toWorld,
                      color);
}

}  // namespace mk
