// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace mk {

// Declares the actions that change a node over a span of time, and the containers that combine
// them. The simple ones take their goal in the constructor; most of them then override
// startWithTarget, which receives the node, and update, which receives a float t. Sequence, Spawn
// and Repeat are interval actions themselves, so they can be nested inside one another, and they
// hold their children through RefPtr. RepeatForever stands apart as a plain Action driven by step.
// Every type here has a static create and a clone that returns its own type.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

private:
    Vec2 start_, end_;
    Vec2 last_;  // where the last step put the target
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

private:
    Vec2 start_, delta_;
    Vec2 last_;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    FadeTo(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

private:
    // Floats, although the constructor takes a byte: halfway between 0 and 255 is 127.5, which a
    // byte could not hold.
    float from_ = 0, to_ = 0;
};

// A FadeTo whose goal is fixed at 255. It has no startWithTarget or update of its own, so a change
// to FadeTo's timing or interpolation changes this class too.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    FadeIn* clone() const override;
};

// The counterpart with its goal fixed at 0. As with FadeIn, clone is declared again so that
// copying returns the narrower type and not a plain FadeTo.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    FadeOut* clone() const override;
};

class ScaleTo : public ActionInterval {
public:
    // One factor for both axes. The constructor has no such form and needs x and y given
    // separately.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

private:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleBy* clone() const override;

private:
    float fromX_ = 1, fromY_ = 1, byX_ = 1, byY_ = 1;
};

// Degrees, clockwise.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

private:
    float start_ = 0, delta_ = 0;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float start_ = 0, end_ = 0;
};

class TintTo : public ActionInterval {
public:
    // Takes three separate channels, while the constructor wants them already joined in a Color3B.
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    TintTo(float duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

private:
    Color3B from_, to_;
};

// Toggles visibility `times` times evenly over the duration; restores visibility at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    Blink(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Overridden in addition to update because a blink can be cut short while the node is hidden,
    // and update alone would not hear of that.
    void stop() override;
    Blink* clone() const override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

// Has no effect of its own on the target: only clone is overridden, so start, update and timing
// are all inherited from ActionInterval.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    explicit DelayTime(float duration);
    DelayTime* clone() const override;
};

// Runs its actions one after another. The time an action leaves over in a frame goes on to
// the next one, so a chain of delays and calls fires each call in the frame where its time
// falls, and several steps may complete in one frame.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        // Every argument must be a typed pointer that converts to FiniteTimeAction*. A bare
        // nullptr as an end marker does not compile, because A* cannot be deduced from it; the
        // list ends with the last action.
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
        return create(std::vector<FiniteTimeAction*>{a, b});
    }
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Sequence* clone() const override;

private:
    void advanceTo(double time);
    // The vector given to create holds bare pointers; these references are what the sequence
    // itself keeps on its children.
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
        return create(std::vector<FiniteTimeAction*>{a, b});
    }
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

// Runs an action `times` times back to back; time left over carries into the next round.
class Repeat : public ActionInterval {
public:
    // The count is unsigned, so a negative argument wraps round: -1 becomes 4294967295 where
    // unsigned has 32 bits.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Repeat* clone() const override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned round_ = 0;
};

// Runs an interval action again and again until stopped.
class RepeatForever : public Action {
public:
    // Accepts only an ActionInterval, unlike Repeat, which takes any FiniteTimeAction.
    // RepeatForever is not an ActionInterval, so one cannot be put inside another.
    static RepeatForever* create(ActionInterval* action);
    explicit RepeatForever(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    // Constant, so whatever waits for this action to finish waits until it is stopped. Paced
    // passes on the answer of its inner action, so a paced RepeatForever never reports done
    // either.
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    // Lends the pointer without handing over a reference; a caller that keeps it longer than this
    // action must retain it.
    ActionInterval* getInnerAction() const { return inner_; }

private:
    RefPtr<ActionInterval> inner_;
};

}  // namespace mk
