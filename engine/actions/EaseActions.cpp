// SPDX-License-Identifier: MIT
#include "engine/actions/EaseActions.h"

#include <cmath>

namespace mk {

namespace easing {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Sets how far the back curves leave 0..1: backIn(0.5) gives about -0.088, backOut(0.5) about
// 1.088.
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

float easeIn(float t, float rate) {
    return std::pow(t, rate);
}
float easeOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}
// Doubled time picks the half: with rate 2, 0.25 takes the first branch and gives 0.125, 0.75 the
// second and gives 0.875. Both halves meet at 0.5.
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1)
        return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}
float sineIn(float t) {
    return 1.0f - std::cos(t * kPi / 2);
}
float sineOut(float t) {
    return std::sin(t * kPi / 2);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}
float backIn(float t) {
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float elasticOut(float t, float period) {
    // At 1 the formula may still be off by up to 0.001, so both ends are returned exactly and the
    // inner action lands on its end value.
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0f : 1.0f;
    // A quarter period of phase makes the sine -1 at t = 0, so the curve leaves 0 without a jump.
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0f : 1.0f;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}

}  // namespace easing

// Reads the inner action's duration, so `inner` must not be null; the generated create() functions
// check this first.
ActionEase::ActionEase(ActionInterval* inner) : inner_(inner) {
    initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Drives the inner action through update() rather than step(). Back and elastic curves can hand it
// values below 0 or above 1.
void ActionEase::update(float t) {
    inner_->update(ease(t));
}

// The inner action may have ended already; the check keeps the effects of its stop(), such as
// Blink's visibility reset, from running twice.
void ActionEase::stop() {
    if (inner_->isRunning())
        inner_->stop();
    ActionInterval::stop();
}

// The generated clone() wraps a clone of the inner action, so two copies share no progress.
// `param` names the member handed on to the copy.
#define MK_EASE_WITH(Class, param)                                           \
    Class* Class::create(ActionInterval* action, float value) {              \
        if (!action)                                                         \
            return nullptr;                                                  \
        return makeAutoreleased<Class>(action, value);                       \
    }                                                                        \
    Class* Class::clone() const {                                            \
        return create(static_cast<ActionInterval*>(inner_->clone()), param); \
    }
#define MK_EASE(Class)                                                \
    Class* Class::create(ActionInterval* action) {                    \
        if (!action)                                                  \
            return nullptr;                                           \
        return makeAutoreleased<Class>(action);                       \
    }                                                                 \
    Class* Class::clone() const {                                     \
        return create(static_cast<ActionInterval*>(inner_->clone())); \
    }

MK_EASE_WITH(EaseIn, rate_)
MK_EASE_WITH(EaseOut, rate_)
MK_EASE_WITH(EaseInOut, rate_)
MK_EASE_WITH(EaseElasticOut, period_)
MK_EASE_WITH(EaseElasticIn, period_)
MK_EASE(EaseSineIn)
MK_EASE(EaseSineOut)
MK_EASE(EaseBackIn)
MK_EASE(EaseBackOut)

}  // namespace mk
