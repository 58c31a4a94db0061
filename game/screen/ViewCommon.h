// SPDX-License-Identifier: MIT
#pragma once

// Building blocks that every screen and overlay of the game shares: the result-code callback,
// the darkening sprite under an overlay, the centred design column, half-scale buttons that
// tint grey while pressed, the press lock, touch blocking, full-screen colour layers and labels.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/platform/EventListenerGesture.h"

namespace view {

inline constexpr float kDesignWidth = 768.0f;
inline constexpr float kDesignHeight = 1024.0f;
inline constexpr float kColumnWidth = 576.0f;
inline const mk::Color3B kPressedTint{128, 128, 128};
inline const mk::Color3B kReleasedTint{255, 255, 255};

inline mk::Size visibleSize() {
    return mk::Director::getInstance()->getVisibleSize();
}

// The black sheet an owner lays under an overlay: 768 x 1024, anchored at its bottom centre
// in the middle of the visible area, transparent until the owner fades it in. It reaches every
// edge of the screen, so that a landscape or tall screen darkens all of what is behind.
inline mk::Sprite* makeDimSprite() {
    mk::Sprite* dim = mk::Sprite::create();
    dim->setTextureRect(mk::Rect(0, 0, kDesignWidth, kDesignHeight));
    dim->setColor(mk::Color3B::black());
    dim->setOpacity(0);
    dim->setAnchorPoint(mk::Vec2(0.5f, 0.0f));
    dim->setPosition(visibleSize().width / 2, 0);
    dim->setFillsScreenHeight(true);
    dim->setFillsScreenWidth(true);
    return dim;
}

// A fresh dimmer added to `owner` at `z` and faded in to `opacity`.
inline mk::Sprite* addDimSprite(mk::Node* owner, int z, std::uint8_t opacity, float seconds) {
    mk::Sprite* dim = makeDimSprite();
    owner->addChild(dim, z);
    dim->runAction(mk::FadeTo::create(seconds, opacity));
    return dim;
}

// Fades a dimmer out and removes it.
inline void fadeOutAndRemove(mk::Node* node, float seconds) {
    if (!node)
        return;
    node->runAction(mk::Sequence::create(mk::FadeTo::create(seconds, 0), mk::RemoveSelf::create()));
}

// The transparent 576 x 1024 design column, centred on any screen width.
inline mk::LayerColor* makeColumn() {
    mk::LayerColor* column =
        mk::LayerColor::create(mk::Color4B(0, 0, 0, 0), kColumnWidth, kDesignHeight);
    column->setIgnoreAnchorPointForPosition(false);
    column->setAnchorPoint(mk::Vec2(0.5f, 0.0f));
    column->setPosition(visibleSize().width / 2, 0);
    return column;
}

// Claims every touch that reaches `owner` and hides it from everything below, as every
// overlay does. Returns the listener so that a view can switch it off.
inline mk::EventListenerTouchOneByOne* swallowAllTouches(mk::Node* owner) {
    auto* listener = mk::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->setBlocksEverythingBelow(true);
    listener->onTouchBegan = [](mk::Touch*, mk::Event*) { return true; };
    owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, owner);
    return listener;
}

// A colour layer over the whole 768 x 1024 design area, anchored at `anchor` and placed at the
// same fraction of the visible area, so that it covers the screen on any width: the flashes,
// curtains and covers of every screen.
inline mk::LayerColor* makeScreenLayer(const mk::Color4B& color,
                                       mk::Vec2 anchor = mk::Vec2(0.5f, 0.0f)) {
    mk::LayerColor* layer = mk::LayerColor::create(color, kDesignWidth, kDesignHeight);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(anchor);
    const mk::Size visible = visibleSize();
    layer->setPosition(visible.width * anchor.x, visible.height * anchor.y);
    // It reaches the top and the bottom of a screen taller than the window too, and the sides
    // of one wider than the design.
    layer->setFillsScreenHeight(true);
    layer->setFillsScreenWidth(true);
    return layer;
}

// A black full-screen colour layer that swallows every touch: the cover of a fade to black.
inline mk::LayerColor* makeBlackCover(std::uint8_t opacity = 0) {
    mk::LayerColor* cover = makeScreenLayer(mk::Color4B(0, 0, 0, 255));
    cover->setOpacity(opacity);
    swallowAllTouches(cover);
    return cover;
}

// A TrueType label at `at` (its centre, unless another `anchor` is given), tinted `color`, at
// `opacity`.
inline mk::Label* makeLabel(const std::string& text, const std::string& font, float size,
                            const mk::Color3B& color, mk::Vec2 at = mk::Vec2(),
                            std::uint8_t opacity = 255, mk::Vec2 anchor = mk::Vec2(0.5f, 0.5f)) {
    mk::Label* label = mk::Label::createWithTTF(text, font, size);
    label->setAnchorPoint(anchor);
    label->setColor(color);
    label->setOpacity(opacity);
    label->setPosition(at);
    return label;
}

// Taps and long taps on a swipe pad do nothing in the game; debug builds note them on stderr.
inline void noteUnusedTaps(EventListenerGesture* gesture) {
    const auto note = [](const char* line) {
#ifndef NDEBUG
        std::fprintf(stderr, "movrik-kota: %s\n", line);
#else
        (void)line;
#endif
    };
    gesture->onTap = [note](mk::Vec2) { note("onTap called."); };
    gesture->onLongTapBegan = [note](mk::Vec2) { note("onLongTapBegan called."); };
    gesture->onLongTapEnded = [note](mk::Vec2) { note("onLongTapEnded called."); };
}

// A button picture drawn at half scale (pictures are authored at twice their size on screen),
// without the zoom on press. Null when the picture is missing.
inline mk::Button* makeHalfButton(const std::string& picture) {
    mk::Button* button = mk::Button::create(picture);
    if (!button)
        return nullptr;
    button->setScale(0.5f);
    button->setPressedActionEnabled(false);
    return button;
}

// The grey tint while a button is held, white again when it is let go.
inline void tintForTouch(mk::Ref* sender, mk::Button::TouchEventType type) {
    auto* button = dynamic_cast<mk::Button*>(sender);
    if (!button)
        return;
    if (type == mk::Button::TouchEventType::Began)
        button->setColor(kPressedTint);
    else if (type == mk::Button::TouchEventType::Ended ||
             type == mk::Button::TouchEventType::Canceled)
        button->setColor(kReleasedTint);
}

// The press lock of screens with several buttons: the screen's user-object slot holds the
// button being pressed. Began takes the lock if it is free; ended acts only for the holder and
// frees it; cancelled frees it without action. Returns true when the event should act: for
// Began, that the lock was taken; for Ended, that the sender held it.
inline bool pressLock(mk::Node* screen, mk::Ref* sender, mk::Button::TouchEventType type) {
    switch (type) {
        case mk::Button::TouchEventType::Began:
            if (screen->getUserObject())
                return false;
            screen->setUserObject(sender);
            return true;
        case mk::Button::TouchEventType::Ended:
            if (screen->getUserObject() != sender)
                return false;
            screen->setUserObject(nullptr);
            return true;
        case mk::Button::TouchEventType::Canceled:
            if (screen->getUserObject() == sender)
                screen->setUserObject(nullptr);
            return false;
        case mk::Button::TouchEventType::Moved:
            return false;
    }
    return false;
}

}  // namespace view
