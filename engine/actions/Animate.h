// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/render/SpriteFrame.h"

namespace mk {

// Frames shown one after another, `delayPerUnit` seconds each.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0, unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // A whole picture found through the search paths; false when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& file);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    void setDelayPerUnit(float delay) { delay_ = delay; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // When set, the sprite shows its frame from before the animation once it ends or stops.
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Plays an animation on a sprite. An animation played once through whole pictures (a
// full-screen burst, say) streams them: from its start the next frames are decoded on workers
// ahead of their turn, and a frame's pixels go once the next one shows, so that only a few of
// its frames are held at a time (an animation that waits its turn in a sequence holds none).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    explicit Animate(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;

private:
    // Fetches the pictures of frames [from, from + count) ahead, when streaming.
    void fetchAhead(int from, int count) const;
    void letGoOf(int index) const;

    RefPtr<Animation> animation_;
    bool streams_ = false;
    RefPtr<SpriteFrame> original_;  // while running
    int shown_ = -1;
};

}  // namespace mk
