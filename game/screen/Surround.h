// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace view {

// The art around a scene's design-sized background on a screen of another shape: wings left
// and right where the screen is wider than the design (landscape), caps above and below where
// it is taller (tall phones). Each piece is painted to continue the background (<stem>_L.png,
// _R, _T and _B; half resolution, drawn at scale 2). Added to the node that holds the design
// rectangle, below its art; the pieces reach the screen's edges on every shape and after every
// resize, and grow only where a screen is wider or taller than they were painted for.
class Surround : public mk::Node {
public:
    // `design` is the rectangle, in the parent's space, that the pieces border.
    static Surround* create(const std::string& stem, const mk::Rect& design, bool caps);

    void fitScreenHeight(const mk::Rect& screen) override;
    void onEnter() override;
    std::string typeName() const override { return "Surround"; }

    bool initWith(const std::string& stem, const mk::Rect& design, bool caps);

private:
    mk::Rect design_;
    mk::Sprite* left_ = nullptr;
    mk::Sprite* right_ = nullptr;
    mk::Sprite* top_ = nullptr;
    mk::Sprite* bottom_ = nullptr;
};

}  // namespace view
