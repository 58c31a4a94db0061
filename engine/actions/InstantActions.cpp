// SPDX-License-Identifier: MIT
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace mk {

CallFunc* CallFunc::create(std::function<void()> fn) {
    return makeAutoreleased<CallFunc>(std::move(fn));
}
CallFunc::CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
// The progress is ignored and the function runs on each call. Sequence and Spawn send a
// zero-length child a single update(1), so there it runs once per run.
void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an action made without a function does
    // nothing.
    if (fn_)
        fn_();
}
// Copies the function object: values captured by copy are duplicated, while captured pointers and
// references still lead to the same objects.
CallFunc* CallFunc::clone() const {
    return create(fn_);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return makeAutoreleased<CallFuncN>(std::move(fn));
}
CallFuncN::CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
void CallFuncN::update(float) {
    if (fn_)
        fn_(target_);
}
CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}

RemoveSelf* RemoveSelf::create() {
    return makeAutoreleased<RemoveSelf>();
}
// A handler up the chain may stop the surrounding action here, which is why Sequence and Spawn
// look at running_ after a child's update.
void RemoveSelf::update(float) {
    if (target_)
        target_->removeFromParent();
}
RemoveSelf* RemoveSelf::clone() const {
    return create();
}

Show* Show::create() {
    return makeAutoreleased<Show>();
}
void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}
Show* Show::clone() const {
    return create();
}

Hide* Hide::create() {
    return makeAutoreleased<Hide>();
}
void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}
Hide* Hide::clone() const {
    return create();
}

Place* Place::create(const Vec2& position) {
    return makeAutoreleased<Place>(position);
}
void Place::update(float) {
    if (target_)
        target_->setPosition(position_);
}
Place* Place::clone() const {
    return create(position_);
}

}  // namespace mk
