// SPDX-License-Identifier: MIT
#pragma once

#include "engine/actions/Action.h"

namespace mk {

// The standard easing curves, t in 0..1.
namespace easing {
// With rate 2, 0.5 becomes 0.25; a rate of 1 leaves the time unchanged.
float easeIn(float t, float rate);
// Undoes easeIn of the same rate: with rate 2, 0.25 becomes 0.5. The rate must not be 0, as it
// divides.
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
// Dips below 0 before heading for 1, so the target first backs away from its goal.
float backIn(float t);
float backOut(float t);
// `period` is the length of one swing as a share of the whole run; it must not be 0, as it
// divides.
float elasticOut(float t, float period);
float elasticIn(float t, float period);
}  // namespace easing

// Wraps an interval action and bends its time.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }
    // Maps the wrapper's progress to the one the inner action gets. A new curve should map 0 to 0
    // and 1 to 1, or the inner action will not begin and end on its own values.
    virtual float ease(float t) const = 0;

protected:
    explicit ActionEase(ActionInterval* inner);
    // Started, updated and stopped by the wrapper, so it should not be run separately at the same
    // time.
    RefPtr<ActionInterval> inner_;
};

// Gathers speed towards the end when `rate` is above 1; a rate between 0 and 1 does the opposite.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn(ActionInterval* action, float rate) : ActionEase(action), rate_(rate) {}
    float ease(float t) const override { return easing::easeIn(t, rate_); }
    EaseIn* clone() const override;

private:
    float rate_;
};

// Starts fast and slows down when `rate` is above 1.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut(ActionInterval* action, float rate) : ActionEase(action), rate_(rate) {}
    float ease(float t) const override { return easing::easeOut(t, rate_); }
    EaseOut* clone() const override;

private:
    float rate_;
};

// Slow at both ends for a rate above 1, passing the halfway value at half time.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut(ActionInterval* action, float rate) : ActionEase(action), rate_(rate) {}
    float ease(float t) const override { return easing::easeInOut(t, rate_); }
    EaseInOut* clone() const override;

private:
    float rate_;
};

// A gentle start from a quarter cosine wave, with no rate to choose.
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    explicit EaseSineIn(ActionInterval* action) : ActionEase(action) {}
    float ease(float t) const override { return easing::sineIn(t); }
    EaseSineIn* clone() const override;
};

// The mirror of EaseSineIn: full speed at first, coming to rest at the end.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    explicit EaseSineOut(ActionInterval* action) : ActionEase(action) {}
    float ease(float t) const override { return easing::sineOut(t); }
    EaseSineOut* clone() const override;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    explicit EaseBackIn(ActionInterval* action) : ActionEase(action) {}
    float ease(float t) const override { return easing::backIn(t); }
    EaseBackIn* clone() const override;
};

// Runs past the end value by about a tenth of the way, then comes back to it.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    explicit EaseBackOut(ActionInterval* action) : ActionEase(action) {}
    float ease(float t) const override { return easing::backOut(t); }
    EaseBackOut* clone() const override;
};

// Overshoots and settles; `period` defaults to 0.3.
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut(ActionInterval* action, float period) : ActionEase(action), period_(period) {}
    float ease(float t) const override { return easing::elasticOut(t, period_); }
    EaseElasticOut* clone() const override;

private:
    float period_;
};

// Swings around the start value with growing width, then shoots to the end.
class EaseElasticIn : public ActionEase {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn(ActionInterval* action, float period) : ActionEase(action), period_(period) {}
    float ease(float t) const override { return easing::elasticIn(t, period_); }
    EaseElasticIn* clone() const override;

private:
    float period_;
};

}  // namespace mk
