// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace mk {
class Label;
class Sprite;
}  // namespace mk

class SaveStore;

// The history of the selected game mode ("ゲームモード" of record 19), in the layout of the
// free mode, a probability mode or STEP-UP. Built once from the records in memory; it does not
// refresh while open. Its owner switches opacity cascading on so that its fades reach the text.
class StatisticsPanel : public mk::Layer {
public:
    static StatisticsPanel* create();
    bool init() override;
    std::string typeName() const override { return "StatisticsPanel"; }

    // The mode whose history is shown, read once when the panel is built.
    int mode() const { return mode_; }

    // The caption of the lower frame: "平均：1/%0.1f" once a freeze is recorded, else
    // "平均：0/<games>".
    static std::string averageLine(std::int64_t totalGames, std::int64_t freezes);

    // The statistics page has room below the history (the in-game menu has none): a small chart
    // of how many games a freeze takes at this mode's odds, with the player's shortest, average
    // and longest marked, and two lines on how lucky those were. Free and probability modes only;
    // STEP-UP's odds change from step to step.
    void addLuckChart();
    // The two lines: "shortest: 3 games, luckier than 99.7% of players" and the same for the
    // longest; before the first freeze, how soon half of all players have one.
    static std::array<std::string, 2> luckLines(int mode, std::int64_t freezes,
                                                std::int64_t shortest, std::int64_t longest);

private:
    void buildFreeMode();
    void buildProbabilityMode();
    void buildStepUpMode();
    // A "Line_Border.png" frame with its caption inside; null when the picture is missing.
    mk::Sprite* addFrame(const mk::Vec2& position, const std::string& caption);
    mk::Label* addRow(const std::string& text, float size, const mk::Vec2& anchor,
                      const mk::Vec2& position);

    // Where the lower frame of the layout sits; the chart goes below it.
    float lowerFrameY_ = 0;
    SaveStore* store_ = nullptr;
    mk::Size windowSize_;
    int mode_ = 0;
};
