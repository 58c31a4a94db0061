// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class SaveStore;

// The text block of the in-game menu: the current mode and, in a STEP-UP challenge, the goal
// of the step and the games left. Built once from the records when the menu opens.
class GameMenuPanel : public mk::Layer {
public:
    static GameMenuPanel* create();
    bool init() override;
    std::string typeName() const override { return "GameMenuPanel"; }

    int mode() const { return mode_; }

private:
    void addText(const std::string& text, float size, float y);

    SaveStore* store_ = nullptr;
    mk::Size windowSize_;
    int mode_ = 0;
};
