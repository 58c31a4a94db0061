// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Application.h"
#include "engine/scene/Scene.h"

namespace mk {
class Label;
class LayerColor;
}  // namespace mk

// The screen of `--demo`: a picture, a Japanese label and a button that flashes a layer and
// counts its taps, the back key showing on the label. It checks a window, its input and its
// drawing without the game's scenes or save data; missing pictures fall back to plain shapes.
class DemoScene : public mk::Scene {
public:
    static DemoScene* create();
    bool init() override;
    std::string typeName() const override { return "DemoScene"; }

private:
    void onButton();

    mk::Label* caption_ = nullptr;
    mk::LayerColor* flash_ = nullptr;
    int taps_ = 0;
};

// The application object behind the demo.
class DemoApplication : public mk::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
