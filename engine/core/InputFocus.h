// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/KeyCode.h"

namespace mk {

struct AffineTransform;
class Renderer;

// What stands between the keyboard (or a pad) and the screen's buttons: the director offers it
// every key before a key bound to a touch or the keyboard listeners see it, tells it of every
// touch from the platform, and lets it draw over the scene. The ui module's KeyFocus is the one
// the game installs.
class InputFocus {
public:
    virtual ~InputFocus() = default;
    // True when the key was taken (its listeners and bindings do not see it).
    virtual bool keyPressed(KeyCode key) = 0;
    virtual bool keyReleased(KeyCode key) = 0;
    // A finger or the mouse came down.
    virtual void touched() = 0;
    // Once a frame, after actions and timers and before drawing.
    virtual void update() = 0;
    virtual void draw(Renderer& renderer, const AffineTransform& toFrame) = 0;
    // The director is reset: forget every node.
    virtual void reset() = 0;
};

}  // namespace mk
