// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class SaveStore;

// The lifetime totals over all modes: games, freezes and plays started. Building the panel
// recomputes the two totals of record 19 from the mode records (in memory; they reach the
// file at the next save point).
class TotalsPanel : public mk::Layer {
public:
    static TotalsPanel* create();
    bool init() override;
    std::string typeName() const override { return "TotalsPanel"; }

    // Sets "総回転数" and "総フリーズ回数" of record 19 to the sums over records 0 to 18.
    static void recomputeTotals(SaveStore* store);

private:
    SaveStore* store_ = nullptr;
    mk::Size windowSize_;
};
