// SPDX-License-Identifier: MIT
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/io/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace mk {

Animation* Animation::create() {
    return makeAutoreleased<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (auto* f : frames) a->addSpriteFrame(f);
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return;
    frames_.emplace_back(frame);
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    SpriteFrame* f = SpriteFrame::create(TextureCache::getInstance().addImage(file));
    if (!f)
        return false;
    addSpriteFrame(f);
    return true;
}

Animate* Animate::create(Animation* animation) {
    if (!animation)
        return nullptr;
    return makeAutoreleased<Animate>(animation);
}

Animate::Animate(Animation* animation) : animation_(animation) {
    initWithDuration(animation->getDuration() *
                     static_cast<float>(std::max(1u, animation->getLoops())));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    original_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target))
        original_ = sprite->getSpriteFrame();
    shown_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty())
        return;
    auto n = static_cast<double>(frames.size());
    double loops = std::max(1u, animation_->getLoops());
    // Frame i shows from i * delay on; the last frame stays until the end.
    double pos = std::clamp(static_cast<double>(t), 0.0, 1.0) * n * loops;
    auto index = static_cast<int>(std::fmod(std::floor(pos + kTimeEpsilon), n));
    if (t >= 1)
        index = static_cast<int>(n) - 1;
    if (index != shown_) {
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
        shown_ = index;
    }
}

void Animate::stop() {
    if (animation_->getRestoreOriginalFrame())
        if (auto* sprite = dynamic_cast<Sprite*>(target_))
            sprite->setSpriteFrame(original_);
    original_ = nullptr;
    ActionInterval::stop();
}

Animate* Animate::clone() const {
    return create(animation_);
}

}  // namespace mk
