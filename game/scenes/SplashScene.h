// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace mk {
class Scene;
class Sprite;
}  // namespace mk

// The first scene: the splash picture and the version for 1.5 s while the frames of the two
// full-screen animations load into the texture cache, then the title: once the fonts are there,
// which a browser page fetches while the splash shows.
class SplashScene : public mk::Layer {
public:
    // How long the player has seen the splash picture before the program drew it, in seconds
    // (a browser page shows it while the program loads): the splash lasts that much less. Asked
    // when the splash starts; none by default.
    static void setShownBefore(std::function<double()> seconds);

    static mk::Scene* createScene();
    static SplashScene* create();
    bool init() override;
    std::string typeName() const override { return "SplashScene"; }

    // The pictures its first frame shows (decoded while the window opens).
    static std::vector<std::string> firstPictures();
    // The text of the version label: "ver." and the version name, nothing added.
    static std::string versionText();

private:
    mk::Size visibleSize;
    void draw(mk::Renderer& renderer, const mk::AffineTransform& toWorld,
              mk::Color4B color) override;
    void warmNext();
    void leave();
    bool waitingForFonts_ = false;
    std::size_t warmed_ = 0;  // pictures (then fonts) of the title and play prepared so far
    mk::Sprite* warmSprite_ = nullptr;
    int splashFrames_ = 0;
};
