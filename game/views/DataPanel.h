// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class Singleton;

// The lifetime totals over all modes: games, freezes and plays started. Building the panel
// recomputes the two totals of record 19 from the mode records (in memory; they reach the
// file at the next save point).
class DataPanel : public mk::Layer {
public:
    static DataPanel* create();
    bool init() override;
    std::string typeName() const override { return "DataPanel"; }

    // Sets "総回転数" and "総フリーズ回数" of record 19 to the sums over records 0 to 18.
    static void recomputeTotals(Singleton* store);

private:
    Singleton* store_ = nullptr;
    mk::Size windowSize_;
};
