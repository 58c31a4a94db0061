// SPDX-License-Identifier: MIT
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace mk {

// Runs callbacks after delays and at intervals, grouped by target. schedule puts a Timer into the
// target's Entry, update walks the entries and hands the due timers to tick, and tick calls back
// as often as the time held allows. Removal takes two steps: a timer is first marked cancelled,
// then compact deletes it. While updating_ is set the other methods leave compact alone, because
// update still holds raw pointers to entries and timers; update runs it at the end.
Scheduler::~Scheduler() {
    unscheduleAll();
}

Scheduler::Entry& Scheduler::entryFor(const Node* target, bool paused) {
    // An entry with a live timer keeps its own paused state, and the paused argument is ignored.
    if (Entry* e = entries_.find(target)) {
        // An entry left with only cancelled timers may be a freed node's whose address a new
        // node now has; it takes the new node's state.
        if (std::all_of(e->timers.begin(), e->timers.end(),
                        [](const Timer* t) { return t->cancelled; }))
            e->paused = paused;
        return *e;
    }
    return *entries_.add(target, paused);
}

void Scheduler::schedule(Callback callback, Node* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    Entry& e = entryFor(target, paused);
    // The old timer is only marked here, as it may be the one whose callback is making this call.
    for (Timer* t : e.timers)
        if (!t->cancelled && t->key == key)
            t->cancelled = true;
    auto* t = new Timer();
    t->key = key;
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->repeat = repeat;
    t->delayDone = delay <= 0;
    // A timer made while timers run starts counting with the next update.
    t->addedIn = updating_ ? serial_ : 0;
    e.timers.push_back(t);
    if (!updating_)
        compact();
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
    Entry* e = entries_.find(target);
    if (!e)
        return;
    for (Timer* t : e->timers)
        if (t->key == key)
            t->cancelled = true;
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    Entry* e = entries_.find(target);
    if (!e)
        return;
    for (Timer* t : e->timers) t->cancelled = true;
    if (!updating_)
        compact();
}

void Scheduler::unscheduleAll() {
    for (Entry* e : entries_)
        for (Timer* t : e->timers) t->cancelled = true;
    if (!updating_)
        compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    const Entry* e = entries_.find(target);
    if (!e)
        return false;
    return std::any_of(e->timers.begin(), e->timers.end(),
                       [&](const Timer* t) { return !t->cancelled && t->key == key; });
}

void Scheduler::pauseTarget(const Node* target) {
    entries_.setPaused(target, true);
}

void Scheduler::resumeTarget(const Node* target) {
    entries_.setPaused(target, false);
}

bool Scheduler::isTargetPaused(const Node* target) const {
    return entries_.isPaused(target);
}

// An entry that loses its last timer is deleted together with its paused flag, so the target's
// next schedule starts from the paused argument given there.
void Scheduler::compact() {
    std::vector<Entry*> keep;
    for (Entry* e : entries_) {
        auto& ts = e->timers;
        for (Timer*& t : ts) {
            if (t->cancelled) {
                delete t;
                t = nullptr;
            }
        }
        ts.erase(std::remove(ts.begin(), ts.end(), nullptr), ts.end());
        if (ts.empty())
            delete e;
        else
            keep.push_back(e);
    }
    entries_.swap(keep);
}

bool Scheduler::tick(Timer& t, double dt) {
    // One call; false when it was the last (unscheduled inside, or its repeats used up).
    const auto fire = [&t](double seconds) {
        t.callback(static_cast<float>(seconds));
        if (t.cancelled)
            return false;
        // The first call is not a repeat: with repeat 2, fired reaches 1, 2 and then 3, and since
        // 3 is more than 2 the timer ends after three calls.
        return t.repeat == kRepeatForever || ++t.fired <= t.repeat;
    };
    t.elapsed += dt;
    if (!t.delayDone) {
        // The epsilon lets a sum of frame times that rounding left just short of the delay still
        // count.
        if (t.elapsed + kTimeEpsilon < t.delay)
            return true;
        // Time past the delay carries over: delay 1, interval 0.1 and 1.25 s held give one call
        // for the delay, two for the interval and 0.05 s kept.
        t.elapsed -= t.delay;
        t.delayDone = true;
        if (!fire(t.delay))
            return false;
        if (t.interval <= 0) {
            // Every-frame timers count the frame that finished the delay as their first.
            t.elapsed = 0;
            return true;
        }
    }
    if (t.interval <= 0) {
        t.elapsed = 0;
        return fire(dt);
    }
    // Catch up: one call per whole interval held; unscheduling inside a call stops at once.
    while (t.elapsed + kTimeEpsilon >= t.interval) {
        t.elapsed -= t.interval;
        if (!fire(t.interval))
            return false;
    }
    return true;
}

void Scheduler::update(float dt) {
    const double seconds = static_cast<double>(dt);
    // Reaches 1 in the first update, so the addedIn of 0 given to timers made between updates does
    // not match it.
    ++serial_;
    updating_ = true;
    // Indexed, with the size read afresh each round, because a callback may schedule for a new
    // target and so add an entry.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i];
        if (e->paused)
            continue;
        // An entry whose timers are all gone may belong to a node freed during this update;
        // it must not be touched.
        bool due = std::any_of(e->timers.begin(), e->timers.end(), [this](const Timer* t) {
            return !t->cancelled && t->addedIn != serial_;
        });
        if (!due)
            continue;
        // Keep the node alive through its own timers, even if one removes it.
        RefPtr<Node> keep(const_cast<Node*>(e->target));
        for (std::size_t k = 0; k < e->timers.size(); ++k) {
            Timer* t = e->timers[k];
            if (t->cancelled || t->addedIn == serial_)
                continue;
            if (!tick(*t, seconds))
                t->cancelled = true;
            // A callback that pauses its own target stops the target's remaining timers for this
            // update.
            if (e->paused)
                break;
        }
    }
    updating_ = false;
    compact();
}

int Scheduler::timerCount() const {
    int n = 0;
    for (const Entry* e : entries_)
        for (const Timer* t : e->timers) n += t->cancelled ? 0 : 1;
    return n;
}

double Scheduler::secondsUntilDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const Entry* e : entries_) {
        if (e->paused)
            continue;
        for (const Timer* t : e->timers) {
            if (t->cancelled)
                continue;
            double left = 0;
            // A hint takes the place of the timer's own times, and a negative one leaves the timer
            // out of the result.
            if (t->wakeHint) {
                left = t->wakeHint();
                if (left < 0)
                    continue;
            } else if (!t->delayDone) {
                left = t->delay - t->elapsed;
            } else if (t->interval <= 0) {
                return 0;
            } else {
                left = t->interval - t->elapsed;
            }
            // A timer already overdue counts as 0, not as a negative wait.
            soonest = std::min(soonest, std::max(0.0, left));
        }
    }
    return soonest;
}

// Call it after schedule: the hint is stored in the live timers with this key, and scheduling the
// key again makes a new Timer without one.
void Scheduler::setWakeHint(const std::string& key, const Node* target,
                            std::function<double()> hint) {
    if (Entry* e = entries_.find(target))
        for (Timer* t : e->timers)
            if (!t->cancelled && t->key == key)
                t->wakeHint = hint;
}

}  // namespace mk
