// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/PerTarget.h"

namespace mk {

class Node;

// Timers keyed per target. A timer adds up game time and fires once for every whole interval
// it holds, so intervals shorter than a frame catch up: a 0.01 s timer fires exactly 100 times
// per second of game time at 45 frames per second. Unscheduling a timer stops it at once, even
// inside its own catch-up. A timer scheduled while timers run starts counting in the next
// update; one scheduled between updates counts from the next update, so a delay of 0 fires on
// the next frame.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffeu;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `target` may be null for timers that belong to no node; a node target is retained
    // around each call. Scheduling a key again for the same target replaces that timer.
    void schedule(Callback callback, Node* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, Node* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0, paused, key);
    }
    void unschedule(const std::string& key, const Node* target);
    void unscheduleAllForTarget(const Node* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

    // Seconds of game time until some timer is due: 0 when one runs every frame, infinity when
    // none is scheduled. A runner that may sleep between frames (the browser page) sleeps that
    // long at most.
    double secondsUntilDue() const;
    // Tells how soon an every-frame timer has work (negative: none until something else wakes
    // the loop), so that it keeps no still screen awake. The frame it then gets carries all the
    // time that went by.
    void setWakeHint(const std::string& key, const Node* target, std::function<double()> hint);
    int timerCount() const;

private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        unsigned repeat = kRepeatForever;
        unsigned fired = 0;
        double elapsed = 0;
        bool delayDone = false;
        bool cancelled = false;
        std::uint64_t addedIn = 0;
        std::function<double()> wakeHint;
    };
    struct Entry {
        const Node* target = nullptr;
        bool paused = false;
        std::vector<Timer*> timers;
    };
    Entry& entryFor(const Node* target, bool paused);
    void compact();
    // Fires the timer for the time it holds; false once it is finished or cancelled.
    bool tick(Timer& timer, double dt);

    PerTarget<Entry> entries_;
    std::uint64_t serial_ = 0;
    bool updating_ = false;
};

}  // namespace mk
