// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace mk {

// Runs a function that takes no arguments, typically as a step between timed actions in a
// Sequence.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override;

private:
    // May be empty, in which case update() does nothing.
    std::function<void()> fn_;
};

// Calls with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    explicit CallFuncN(std::function<void(Node*)> fn);
    void update(float t) override;
    CallFuncN* clone() const override;

private:
    // Receives the node the action runs on, so one function can serve clones running on different
    // nodes.
    std::function<void(Node*)> fn_;
};

// Removes the target from its parent (it stays alive until the frame ends).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float t) override;
    RemoveSelf* clone() const override;
};

// Sets visibility outright and keeps no earlier state, so stopping the action does not undo it.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
};

// Jumps to a position without passing through the points between, unlike MoveTo.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    explicit Place(const Vec2& position) : position_(position) {}
    void update(float t) override;
    Place* clone() const override;

private:
    // Fixed at creation and handed on to clones.
    Vec2 position_;
};

}  // namespace mk
