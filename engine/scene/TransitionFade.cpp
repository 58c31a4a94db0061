#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace mk {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    if (!scene)
        return nullptr;
    auto* t = new TransitionFade();
    if (!t->initWith(duration, scene, color)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

TransitionFade::~TransitionFade() {
    if (inScene_)
        inScene_->release();
    if (outScene_)
        outScene_->release();
}

bool TransitionFade::initWith(float duration, Scene* scene, const Color3B& color) {
    if (!Scene::init() || !scene)
        return false;
    scene->retain();
    inScene_ = scene;
    duration_ = std::max(0.0f, duration);
    color_ = color;
    return true;
}

void TransitionFade::start(Scene* outgoing) {
    if (outgoing)
        outgoing->retain();
    if (outScene_)
        outScene_->release();
    outScene_ = outgoing;
    elapsed_ = 0;
    finished_ = false;
}

bool TransitionFade::advance(float dt) {
    if (finished_)
        return true;
    elapsed_ += dt;
    if (elapsed_ + 1e-6 >= duration_)
        finished_ = true;
    return finished_;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    if (outScene_)
        outScene_->onExitTransitionDidStart();
    if (inScene_ && !inScene_->isRunning())
        inScene_->onEnter();
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (outScene_ && outScene_->isRunning())
        outScene_->onExit();
}

void TransitionFade::cleanup() {
    Scene::cleanup();
    if (outScene_)
        outScene_->cleanup();
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                           const Tint& inherited) {
    double half = duration_ / 2;
    double t = duration_ > 0 ? elapsed_ : duration_;
    Scene* shown = t < half ? outScene_ : inScene_;
    double cover = half > 0 ? (t < half ? t / half : 1.0 - (t - half) / half) : 0.0;
    cover = std::clamp(cover, 0.0, 1.0);
    if (shown)
        shown->visit(renderer, parentToWorld, inherited);
    auto alpha = static_cast<std::uint8_t>(cover * 255.0 + 0.5);
    if (alpha > 0) {
        Size s = getContentSize();
        renderer.drawQuad(nullptr, Rect(), Rect(0, 0, s.width, s.height), parentToWorld,
                          Color4B(color_, alpha));
    }
}

}  // namespace mk
