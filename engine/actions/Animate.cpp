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

namespace {

// Frames decoded ahead of the one shown: a worker has a frame's time (43 ms and more in the
// game's animations) for each, about three times what a full-screen frame takes to decode.
constexpr int kFramesAhead = 1;

}  // namespace

Animate::Animate(Animation* animation) : animation_(animation) {
    initWithDuration(animation->getDuration() *
                     static_cast<float>(std::max(1u, animation->getLoops())));
    // A looping animation would decode its frames again every time round, and the frames of a
    // sprite sheet share one picture that must stay.
    const auto& frames = animation->getFrames();
    streams_ = animation->getLoops() <= 1 && TextureCache::getInstance().streamsPictures();
    for (std::size_t i = 0; streams_ && i < frames.size(); ++i) {
        const TexturePtr& t = frames[i]->getTexture();
        const Rect& r = frames[i]->getRectInPixels();
        streams_ = t && t->canReload() && r.minX() == 0 && r.minY() == 0 &&
                   r.size.width == static_cast<float>(t->pixelWidth()) &&
                   r.size.height == static_cast<float>(t->pixelHeight());
        for (std::size_t j = 0; streams_ && j < i; ++j) streams_ = frames[j]->getTexture() != t;
    }
}

void Animate::fetchAhead(int from, int count) const {
    if (!streams_)
        return;
    const auto& frames = animation_->getFrames();
    for (int i = from; i < from + count && i < static_cast<int>(frames.size()); ++i)
        TextureCache::getInstance().prefetch(frames[static_cast<std::size_t>(i)]->getTexture());
}

void Animate::letGoOf(int index) const {
    const auto& frames = animation_->getFrames();
    if (!streams_ || index < 0 || index >= static_cast<int>(frames.size()))
        return;
    const TexturePtr& t = frames[static_cast<std::size_t>(index)]->getTexture();
    if (original_ && original_->getTexture() == t)
        return;  // the sprite's own picture, shown again afterwards
    TextureCache::getInstance().letGo(t);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    original_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target))
        original_ = sprite->getSpriteFrame();
    shown_ = -1;
    fetchAhead(0, kFramesAhead + 1);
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
        fetchAhead(index + 1, kFramesAhead);
        // The frame shown before and any that a long frame skipped.
        for (int i = std::max(shown_, 0); i < index; ++i) letGoOf(i);
        if (shown_ > index)
            letGoOf(shown_);
        shown_ = index;
    }
}

void Animate::stop() {
    if (animation_->getRestoreOriginalFrame())
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
            sprite->setSpriteFrame(original_);
            letGoOf(shown_);
        }
    original_ = nullptr;
    ActionInterval::stop();
}

Animate* Animate::clone() const {
    // The copy shares the Animation object but works out its duration anew.
    return create(animation_);
}

}  // namespace mk
