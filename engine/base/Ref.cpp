// SPDX-License-Identifier: MIT
#include "engine/base/Ref.h"

#include <cassert>
#include <vector>

namespace mk {

namespace {

struct Pool {
    std::vector<Ref*> refs;
    ~Pool() { AutoreleasePool::drain(); }
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* ref) {
    pool().refs.push_back(ref);
}

void AutoreleasePool::drain() {
    auto& p = pool();
    // Releasing may free nodes whose destructors pool further objects; drain those too.
    while (!p.refs.empty()) {
        std::vector<Ref*> batch;
        // Swapping first lets destructors add to the pool's list while the batch is walked,
        // without invalidating the loop.
        batch.swap(p.refs);
        for (Ref* r : batch) r->release();
    }
}

int AutoreleasePool::size() {
    return static_cast<int>(pool().refs.size());
}

}  // namespace mk
