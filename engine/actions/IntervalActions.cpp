// SPDX-License-Identifier: MIT
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace mk {

namespace {
// Values of t outside 0..1 run past the ends, which lets overshooting eases work: lerp(10, 20,
// 1.1) gives 21.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

// --- MoveTo / MoveBy -------------------------------------------------------------------------

MoveTo* MoveTo::create(float d, const Vec2& p) {
    return makeAutoreleased<MoveTo>(d, p);
}
MoveTo::MoveTo(float d, const Vec2& p) : end_(p) {
    initWithDuration(d);
}
// The start is read here and not at creation, so the move begins wherever earlier actions left the
// target.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = last_ = target->getPosition();
}
// A move carries along whatever moved the target meanwhile (a new layout of the screen moves
// a whole column, the path and its end with it).
void MoveTo::update(float t) {
    if (!target_)
        return;
    // Whatever differs from the position last written was moved by someone else. Going from x = 0
    // to 100 with 50 written, a shift to 70 gives a drift of 20: the path becomes 20 to 120, and t
    // = 0.6 then gives 80.
    const Vec2 drift = target_->getPosition() - last_;
    start_ = start_ + drift;
    end_ = end_ + drift;
    last_ = Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
    target_->setPosition(last_);
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return makeAutoreleased<MoveBy>(d, delta);
}
MoveBy::MoveBy(float d, const Vec2& delta) : delta_(delta) {
    initWithDuration(d);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = last_ = target->getPosition();
}
// Movement from outside shifts the start, while the delta stays fixed. Two MoveBy actions on one
// node therefore add up, as each takes the other's steps as drift.
void MoveBy::update(float t) {
    if (!target_)
        return;
    start_ = start_ + (target_->getPosition() - last_);
    last_ = start_ + delta_ * t;
    target_->setPosition(last_);
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

// --- fades -----------------------------------------------------------------------------------

FadeTo* FadeTo::create(float d, std::uint8_t o) {
    return makeAutoreleased<FadeTo>(d, o);
}
FadeTo::FadeTo(float d, std::uint8_t o) : to_(o) {
    initWithDuration(d);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_)
        return;
    // An overshooting ease can pass 255, and the cast to eight bits would then wrap: 277 would
    // turn into 21.
    float v = std::clamp(lerp(from_, to_, t), 0.0f, 255.0f);
    // Rounds rather than cuts off: halfway from 0 to 255 is 127.5, which becomes 128.
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(v)));
}
FadeTo* FadeTo::clone() const {
    return create(duration_, static_cast<std::uint8_t>(to_));
}

FadeIn* FadeIn::create(float d) {
    return makeAutoreleased<FadeIn>(d);
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeOut* FadeOut::create(float d) {
    return makeAutoreleased<FadeOut>(d);
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

// --- scale and rotation ----------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) {
    return makeAutoreleased<ScaleTo>(d, s, s);
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return makeAutoreleased<ScaleTo>(d, sx, sy);
}
ScaleTo::ScaleTo(float d, float sx, float sy) : toX_(sx), toY_(sy) {
    initWithDuration(d);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
// Writes absolute values from the scale read at the start, so a scale set by other code meanwhile
// is replaced at the next update.
void ScaleTo::update(float t) {
    if (target_)
        target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, toX_, toY_);
}

ScaleBy* ScaleBy::create(float d, float s) {
    return makeAutoreleased<ScaleBy>(d, s, s);
}
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    return makeAutoreleased<ScaleBy>(d, sx, sy);
}
ScaleBy::ScaleBy(float d, float sx, float sy) : byX_(sx), byY_(sy) {
    initWithDuration(d);
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleBy::update(float t) {
    // The factors multiply the starting scale: from 2 with a factor of 1.5 the scale passes 2.5
    // halfway and ends at 3. Run again, it starts from 3 and ends at 4.5.
    if (target_)
        target_->setScale(lerp(fromX_, fromX_ * byX_, t), lerp(fromY_, fromY_ * byY_, t));
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, byX_, byY_);
}

RotateBy* RotateBy::create(float d, float deg) {
    return makeAutoreleased<RotateBy>(d, deg);
}
RotateBy::RotateBy(float d, float deg) : delta_(deg) {
    initWithDuration(d);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
// Adds to the angle read at the start, so a delta of 720 makes two full turns.
void RotateBy::update(float t) {
    if (target_)
        target_->setRotation(start_ + delta_ * t);
}
RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}

RotateTo* RotateTo::create(float d, float deg) {
    return makeAutoreleased<RotateTo>(d, deg);
}
RotateTo::RotateTo(float d, float deg) : end_(deg) {
    initWithDuration(d);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
// Interpolates the plain numbers and does not look for the shorter way round: from 350 to 10 it
// turns back through 340 degrees.
void RotateTo::update(float t) {
    if (target_)
        target_->setRotation(lerp(start_, end_, t));
}
RotateTo* RotateTo::clone() const {
    return create(duration_, end_);
}

TintTo* TintTo::create(float d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return makeAutoreleased<TintTo>(d, Color3B{r, g, b});
}
TintTo::TintTo(float d, Color3B c) : to_(c) {
    initWithDuration(d);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_)
        return;
    // Clamps before the cast for the same reason as FadeTo, so an overshooting ease cannot wrap a
    // colour channel.
    auto ch = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(lerp(a, b, t), 0.0f, 255.0f)));
    };
    target_->setColor({ch(from_.r, to_.r), ch(from_.g, to_.g), ch(from_.b, to_.b)});
}
TintTo* TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}

Blink* Blink::create(float d, int times) {
    return makeAutoreleased<Blink>(d, times);
}
// At least one blink, since update() divides by times_.
Blink::Blink(float d, int times) : times_(std::max(1, times)) {
    initWithDuration(d);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
// Each slice is hidden in its first half and shown in its second. With two blinks a slice is 0.5:
// t = 0.1 hides, 0.3 shows, 0.6 hides again. At t = 1 nothing is set, as stop() restores the
// visibility.
void Blink::update(float t) {
    if (!target_ || t >= 1)
        return;
    float slice = 1.0f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}
// Restores the visibility found at the start, also when the blinking is cut short while the node
// is hidden.
void Blink::stop() {
    if (target_)
        target_->setVisible(originalVisible_);
    ActionInterval::stop();
}
Blink* Blink::clone() const {
    return create(duration_, times_);
}

DelayTime* DelayTime::create(float d) {
    return makeAutoreleased<DelayTime>(d);
}
// Holds nothing but a length; in a Sequence it pushes back the start of the children after it.
DelayTime::DelayTime(float d) {
    initWithDuration(d);
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// --- Sequence --------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (auto* a : actions)
        if (a)
            kept.push_back(a);
    return makeAutoreleased<Sequence>(kept);
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : actions_(actions.begin(), actions.end()) {
    // Start times are running sums: children of 1, 0.5 and 2 seconds start at 0, 1 and 1.5, for a
    // total of 3.5. Summing in double keeps rounding errors small over many children.
    double total = 0;
    for (FiniteTimeAction* a : actions_) {
        starts_.push_back(total);
        total += a->getDuration();
    }
    initWithDuration(static_cast<float>(total));
}

// No child is started yet. advanceTo() starts each when its turn comes, so it reads the node's
// state as the previous child left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Brings the children up to `time`, finishing several in one call if a long frame covers them.
// With children of 1, 0 and 2 seconds and a time of 1.5, the first ends, the second runs whole and
// the third gets 0.25.
void Sequence::advanceTo(double time) {
    // A child's callback may drop the last outside reference to this sequence; this one keeps the
    // members valid until the loop returns.
    RefPtr<Action> self(this);
    while (current_ < actions_.size() && running_) {
        FiniteTimeAction* a = actions_[current_];
        double start = starts_[current_];
        double end = start + a->getDuration();
        if (time + kTimeEpsilon < start)
            return;
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (time + kTimeEpsilon >= end) {
            // The child gets its exact end state before it is stopped, even if no frame fell on
            // its end.
            a->update(1);
            // A callback may have stopped this sequence (stopAllActions in a handler).
            if (!running_)
                return;
            // Reached only while the sequence still runs. If a callback stopped it, stop() has
            // already dealt with this child, which is why current_ moves on after the check.
            a->stop();
            ++current_;
            currentStarted_ = false;
        } else {
            double d = a->getDuration();
            a->update(static_cast<float>(d > 0 ? (time - start) / d : 1.0));
            return;
        }
    }
}

void Sequence::update(float t) {
    if (!target_)
        return;
    // At the end the time is set a second past the total, so rounding between the float duration
    // and the double start times cannot leave the last child unfinished.
    advanceTo(t >= 1.0f ? duration_ + 1.0 : static_cast<double>(t) * duration_);
}

// Only the current child can need stopping: earlier ones were stopped as they ended and later ones
// have not been started.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_ && actions_[current_]->isRunning())
        actions_[current_]->stop();
    ActionInterval::stop();
}

// Clones every child, because a child holds its own progress and could not serve two sequences at
// once.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_)
        copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

// --- Spawn -----------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (auto* a : actions)
        if (a)
            kept.push_back(a);
    return makeAutoreleased<Spawn>(kept);
}

// Lasts as long as its longest child; shorter ones end earlier and are marked in finished_.
Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : actions_(actions.begin(), actions.end()) {
    float longest = 0;
    for (FiniteTimeAction* a : actions_) {
        longest = std::max(longest, a->getDuration());
    }
    finished_.assign(actions_.size(), false);
    initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The same object may be started again, for example by Repeat, so the marks of the last run
    // are cleared.
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

// With children of 1 and 2 seconds, t = 0.75 is a time of 1.5: the first gets update(1) and is
// stopped, the second gets 0.75. Finished children are skipped from then on.
void Spawn::update(float t) {
    RefPtr<Action> self(this);
    double time = t >= 1.0f ? duration_ + 1.0 : static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < actions_.size() && running_; ++i) {
        if (finished_[i])
            continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        if (time + kTimeEpsilon >= d) {
            a->update(1);
            // A callback in the child may have stopped the whole spawn, and stop() then has
            // already stopped the children still running.
            if (!running_)
                return;
            a->stop();
            finished_[i] = true;
        } else {
            a->update(static_cast<float>(time / d));
        }
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i] && actions_[i]->isRunning())
            actions_[i]->stop();
    ActionInterval::stop();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_)
        copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

// --- Repeat ----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action)
        return nullptr;
    return makeAutoreleased<Repeat>(action, times);
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times) : inner_(action), times_(times) {
    initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    round_ = 0;
    // With zero rounds the inner action is never started, and update() returns at once to match.
    if (times_ > 0)
        inner_->startWithTarget(target);
}

// Several rounds may end in one call. With an inner length of 0.5, three rounds and a time of 1.2,
// rounds 0 and 1 end and round 2 gets (1.2 - 1.0) / 0.5 = 0.4. An inner action of zero length runs
// all its rounds in the first update.
void Repeat::update(float t) {
    if (times_ == 0)
        return;
    RefPtr<Action> self(this);
    double d = inner_->getDuration();
    double time = t >= 1.0f ? duration_ + 1.0 : static_cast<double>(t) * duration_;
    while (round_ < times_ && running_) {
        double end = (round_ + 1) * d;
        if (time + kTimeEpsilon >= end) {
            inner_->update(1);
            if (!running_)
                return;
            inner_->stop();
            ++round_;
            // Restarting makes the inner action read its start values again, so a repeated MoveBy
            // goes on from where the last round ended. After the last round it stays stopped.
            if (round_ < times_)
                inner_->startWithTarget(target_);
        } else {
            inner_->update(static_cast<float>(d > 0 ? (time - round_ * d) / d : 1.0));
            return;
        }
    }
}

void Repeat::stop() {
    if (inner_->isRunning())
        inner_->stop();
    ActionInterval::stop();
}

Repeat* Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

// --- RepeatForever ---------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action)
        return nullptr;
    return makeAutoreleased<RepeatForever>(action);
}

// Sets no duration, as the action has no end of its own; it goes on until stopped.
RepeatForever::RepeatForever(ActionInterval* action) : inner_(action) {}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Works through the inner action's step(), not update(), because the inner action's own elapsed
// time tells when a round is over.
void RepeatForever::step(float dt) {
    RefPtr<Action> self(this);
    inner_->step(dt);
    // Carry the time past the end of a round into the next; a round of no length runs once a
    // frame rather than spinning.
    int guard = 0;
    // A callback that stopped this action keeps the loop from starting another round. The count
    // caps one frame at 1000 rounds, for a very short inner action after a long pause.
    while (running_ && inner_->isDone() && guard++ < 1000) {
        // Time left over from the round: with a length of 1 and 1.3 elapsed, the next round starts
        // 0.3 in, so the loop does not fall behind.
        double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        if (!running_)
            return;
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0 || over <= kTimeEpsilon)
            break;
        inner_->step(static_cast<float>(over));
    }
}

void RepeatForever::stop() {
    if (inner_->isRunning())
        inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

}  // namespace mk
