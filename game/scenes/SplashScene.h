// SPDX-License-Identifier: MIT
#pragma once

#include "engine/scene/Layer.h"

namespace mk {
class Scene;
class Sprite;
}  // namespace mk

// The first scene: the splash picture and the version for 1.5 s while the frames of the two
// full-screen animations load into the texture cache, then the title.
class SplashScene : public mk::Layer {
public:
    static mk::Scene* createScene();
    static SplashScene* create();
    bool init() override;
    std::string typeName() const override { return "SplashScene"; }

    // The text of the version label: "ver." and the version name, nothing added.
    static std::string versionText();

private:
    mk::Size visibleSize;
    void warmNext();
    std::size_t warmed_ = 0;  // pictures (then fonts) of the title and play prepared so far
    mk::Sprite* warmSprite_ = nullptr;
    int splashFrames_ = 0;
};
