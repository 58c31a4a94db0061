// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/KeyPress.h"

// The strip of the maker's other apps: four icons over a backdrop, each opening its store page
// (Links::kPromoApps) when released on it. The panel's origin is the strip's centre, so the
// owner places it by the point where the strip should be centred.
class PromoAppsStrip : public mk::Layer {
public:
    static PromoAppsStrip* create();
    bool init() override;
    std::string typeName() const override { return "PromoAppsStrip"; }

    // The 538 x 152 strip that holds the backdrop and the icons (tags 1000 + i).
    mk::Layer* getContainer() const { return container_; }

    static constexpr int kFirstIconTag = 1000;

private:
    bool onTouchBegan(mk::Touch* touch, mk::Event* event);
    void onTouchEnded(mk::Touch* touch, mk::Event* event);
    void onTouchCancelled(mk::Touch* touch, mk::Event* event);
    void letGo();  // the held icon lights up again and the press lock frees

    mk::Layer* container_ = nullptr;
    std::vector<mk::RefPtr<mk::KeyPress>> keyPresses_;  // the icons', for the keyboard focus
};
