// SPDX-License-Identifier: MIT
#include "game/screen/Surround.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace view {

namespace {

// The pieces are half resolution: a pixel is two points.
constexpr float kPieceScale = 2.0f;

mk::Sprite* piece(mk::Node* owner, const std::string& file, mk::Vec2 anchor, mk::Vec2 at) {
    mk::Sprite* sprite = mk::Sprite::create(file);
    if (!sprite)
        return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    sprite->setScale(kPieceScale);
    sprite->setVisible(false);
    owner->addChild(sprite);
    return sprite;
}

// Shows `sprite` when `need` points of screen lie past its edge, grown if it would fall short;
// `reach` is the picture's extent (pixels) towards the screen's edge.
void fit(mk::Sprite* sprite, float need, float reach) {
    if (!sprite)
        return;
    sprite->setVisible(need > 0.5f);
    const float points = reach * kPieceScale;
    sprite->setScale(kPieceScale * std::max(1.0f, need / std::max(1.0f, points)));
}

}  // namespace

Surround* Surround::create(const std::string& stem, const mk::Rect& design, bool caps) {
    return createNodeWith<Surround>(&Surround::initWith, stem, design, caps);
}

bool Surround::initWith(const std::string& stem, const mk::Rect& design, bool caps) {
    if (!init())
        return false;
    design_ = design;
    setCascadeOpacityEnabled(true);
    const float midY = design.midY();
    left_ = piece(this, stem + "_L.png", {1, 0.5f}, {design.minX(), midY});
    right_ = piece(this, stem + "_R.png", {0, 0.5f}, {design.maxX(), midY});
    if (caps) {
        top_ = piece(this, stem + "_T.png", {0.5f, 0}, {design.midX(), design.maxY()});
        bottom_ = piece(this, stem + "_B.png", {0.5f, 1}, {design.midX(), design.minY()});
    }
    setFillsScreenHeight(true);  // the director lays it out again on every change of screen
    return true;
}

void Surround::onEnter() {
    mk::Node::onEnter();
    fitScreenHeight(mk::Director::getInstance()->getScreenRect());
}

void Surround::fitScreenHeight(const mk::Rect& screen) {
    // The screen in this node's space: a parent may drift, zoom or sit in a column.
    const mk::Rect r = getWorldToNodeTransform().applyToRect(screen);
    const auto width = [](mk::Sprite* s) { return s ? s->getContentSize().width : 0.0f; };
    const auto height = [](mk::Sprite* s) { return s ? s->getContentSize().height : 0.0f; };
    fit(left_, design_.minX() - r.minX(), width(left_));
    fit(right_, r.maxX() - design_.maxX(), width(right_));
    fit(top_, r.maxY() - design_.maxY(), height(top_));
    fit(bottom_, design_.minY() - r.minY(), height(bottom_));
}

}  // namespace view
