// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "game/screen/ViewCommon.h"

class SaveStore;

// The row of pips that shows one volume level over the settings' sound panel. The sound-effect
// and music tips differ only in the key they read, where their first pip sits and the code
// they report when they are deleted; SeTipPanel and BgmTipPanel fix those three.
class VolumeTipPanel : public mk::Layer {
public:
    bool init() override;

    void setOnDeleted(std::function<void()> fn) { onDeleted_ = std::move(fn); }

    // Form 0 springs up from below with the settings panels; form 1 appears in place.
    void tipAction(int form);
    // Slides the pips down and fades them out, as the settings close.
    void tipClose();
    // Reports the deletion code and leaves the tree.
    void tipDelete();

    mk::Layer* tipLayer() const { return tipLayer_; }

    static constexpr float kRestY = 374.0f;
    static constexpr float kHiddenY = -30.0f;

protected:
    VolumeTipPanel(const char* key, float firstPipX) : key_(key), firstPipX_(firstPipX) {}
    ~VolumeTipPanel() override;

private:
    const std::string key_;
    const float firstPipX_;

    std::function<void()> onDeleted_;
    mk::Layer* tipLayer_ = nullptr;
    SaveStore* store_ = nullptr;
};
