// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

// Where the nodes of a view lie across the window, taken before a resize and checked after
// it: a container that spans the window must span the new one; everything else must keep its
// centre's place as seen from the window's middle, so columns and controls stay centred (a
// centre, so that a picture that pulses or turns meanwhile still compares).
class AcrossTheWindow {
public:
    // Take the view on a window of a width no column has (not 576 or 768), so that a column
    // and a container that spans the window can be told apart.
    explicit AcrossTheWindow(const mk::Node* view) {
        collect(view, mk::Director::getInstance()->getWinSize().width);
    }
    size_t size() const { return placed_.size(); }

    void expectKeptOnTheWindowAsItIs() const {
        const float width = mk::Director::getInstance()->getWinSize().width;
        for (const Placed& p : placed_) {
            // What the new shape hides (a landscape wing on a phone) need not keep its place.
            if (!shown(p.node))
                continue;
            const mk::Rect box = p.node->getWorldBoundingBox();
            SCOPED_TRACE(testing::Message() << p.node->typeName() << " '" << p.node->getName()
                                            << "' tag " << p.node->getTag());
            if (p.spans) {
                EXPECT_NEAR(box.minX(), 0, 0.5f);
                EXPECT_NEAR(box.size.width, width, 0.5f);
            } else {
                EXPECT_NEAR(box.midX() - width / 2, p.fromMiddle, 0.5f);
            }
        }
    }

private:
    struct Placed {
        const mk::Node* node;
        float fromMiddle;  // of the node's centre
        bool spans;
    };

    void collect(const mk::Node* node, float windowWidth) {
        const mk::Rect box = node->getWorldBoundingBox();
        // Pages and panels parked beside the window are laid out by their owners when they
        // come in.
        // (A point, such as a holder of pieces around a picture, has no place to keep.)
        if (box.minX() < windowWidth - 0.5f && box.maxX() > 0.5f && box.size.width > 0) {
            // (A picture as wide as the window is a column: it cannot stretch.)
            const bool spans = !dynamic_cast<const mk::Sprite*>(node) &&
                               std::fabs(box.minX()) < 0.5f &&
                               std::fabs(box.size.width - windowWidth) < 0.5f;
            placed_.push_back({node, box.midX() - windowWidth / 2, spans});
        }
        for (const mk::Node* child : node->getChildren()) collect(child, windowWidth);
    }

    static bool shown(const mk::Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible())
                return false;
        return true;
    }

    std::vector<Placed> placed_;
};
