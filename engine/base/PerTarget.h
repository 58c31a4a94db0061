// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

namespace mk {

// What the action manager and the scheduler each keep per node: one entry a target, in the
// order the targets first arrived, with its paused flag. An Entry has `target` (a pointer, or a
// reference that holds one) and `paused`; the owner decides when an entry goes.
template <class Entry>
class PerTarget : public std::vector<Entry*> {
public:
    // A target's first entry, at the end; the caller has found none for it.
    template <class Target>
    Entry* add(Target&& target, bool paused) {
        auto* e = new Entry();
        e->target = std::forward<Target>(target);
        e->paused = paused;
        this->push_back(e);
        return e;
    }
    Entry* find(const void* target) const {
        for (Entry* e : *this)
            if (address(e->target) == target)
                return e;
        return nullptr;
    }
    void setPaused(const void* target, bool paused) const {
        if (Entry* e = find(target))
            e->paused = paused;
    }
    bool isPaused(const void* target) const {
        const Entry* e = find(target);
        return e && e->paused;
    }

private:
    template <class P>
    static const void* address(const P& p) {
        if constexpr (requires { p.get(); })
            return p.get();
        else
            return p;
    }
};

}  // namespace mk
