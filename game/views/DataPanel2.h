#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class Singleton;

// The history of the selected game mode ("ゲームモード" of record 19), in the layout of the
// free mode, a probability mode or STEP-UP. Built once from the records in memory; it does not
// refresh while open. Its owner switches opacity cascading on so that its fades reach the text.
class DataPanel2 : public mk::Layer {
public:
    static DataPanel2* create();
    bool init() override;
    std::string typeName() const override { return "DataPanel2"; }

    // The mode whose history is shown, read once when the panel is built.
    int mode() const { return mode_; }

private:
    Singleton* store_ = nullptr;
    mk::Size windowSize_;
    int mode_ = 0;
};
