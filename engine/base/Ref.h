// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace mk {

// Intrusive reference counting for nodes, actions and listeners.
//
// Ownership rule: `create()` returns an object whose one reference belongs to the autorelease
// pool; whoever wants to keep it (a parent in addChild, runAction, a listener registration,
// or a RefPtr member) takes a reference of its own. The pool gives up its
// references at the end of every frame, so an object nobody took is freed then.
//
// Removing a node from its parent does not free it at once either: the parent's reference is
// handed to the pool, so a node removed inside its own handler, action or timer stays alive at
// least until the frame ends. The dispatchers also retain the target around every callback.
// Code may therefore keep plain pointers to nodes it knows to be in the tree; what it keeps
// alive itself it holds by RefPtr. Only the tree's own child lists count by hand, because a
// removed child's reference goes to the pool rather than away.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();
    // Hands one reference to the pool; it is released when the pool drains.
    Ref* autorelease();
    int getReferenceCount() const { return refs_; }

protected:
    Ref() = default;

private:
    int refs_ = 1;
};

// The pool of references given up at the end of each frame.
class AutoreleasePool {
public:
    static void add(Ref* ref);
    // Releases every pooled reference (repeating while releases pool further objects).
    static void drain();
    static int size();
};

// The handle for whatever a member, a container or a scope keeps alive: it holds one reference
// for as long as it points at the object, so nobody calls retain() or release() by hand and a
// destructor has nothing to give back. It reads as the plain pointer it holds.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_)
            p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// Allocates an object and hands its first reference to the pool; `init` may reject it, in
// which case nothing is returned, as game code expects of a failed create.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    obj->autorelease();
    return obj;
}

}  // namespace mk
