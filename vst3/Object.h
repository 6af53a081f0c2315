// Small helpers for implementing interfaces of our VST 3 layer: a reference count and the answer
// to queryInterface from a list of the identifiers an object offers.
#pragma once

#include <atomic>
#include <initializer_list>

#include "vst3/Base.h"

namespace v3 {

// One interface an object answers for, with the object as seen through that interface.
struct Offer {
    const Uid& iid;
    FUnknown* object;
};

// queryInterface's answer: the first offer whose identifier matches, referenced once more; else
// kNoInterface with a null object. A null identifier or result pointer is an invalid argument.
inline tresult answerQuery(const TUID iid, void** obj, std::initializer_list<Offer> offers) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!iid) return kInvalidArgument;
    for (const Offer& offer : offers) {
        if (offer.iid.equals(iid)) {
            offer.object->addRef();
            *obj = offer.object;
            return kResultOk;
        }
    }
    return kNoInterface;
}

// A reference count that starts at one (the creator's reference); thread-safe.
class RefCount {
public:
    uint32 add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count left; the caller deletes the object at zero.
    uint32 drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32 value() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32> count_{1};
};

// Releases an interface pointer when it goes out of scope.
template <class I>
class Ptr {
public:
    Ptr() = default;
    explicit Ptr(I* owned) : p_(owned) {}
    ~Ptr() { reset(); }
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
    Ptr(Ptr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    Ptr& operator=(Ptr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (p_) p_->release();
        p_ = nullptr;
    }
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For queryInterface and createInstance: the slot to fill, emptied first.
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

private:
    I* p_ = nullptr;
};

// Asks `from` for interface I; an empty pointer when it has none.
template <class I>
Ptr<I> query(FUnknown* from) {
    Ptr<I> result;
    if (from) from->queryInterface(I::iid.data(), result.out());
    return result;
}

}  // namespace v3
