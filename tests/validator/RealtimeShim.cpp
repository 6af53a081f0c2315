// The C++ side of the real-time shim: operator new and delete counted like malloc and free, and the
// watch interface over the C part.
#include "tests/validator/RealtimeShim.h"

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// The returned flag matters as much as the switch: Unwatched stores it and hands it back later.
bool keltoRealtimeWatch(bool on);
void keltoRealtimeCounts(long out[4]);
void keltoRealtimeReset(void);
const char* keltoRealtimeLast(void);
void keltoRealtimeNoteAllocation(const char* name);
void keltoRealtimeNoteRelease(const char* name);
// glibc's own allocator entry points. Calling them directly bypasses the malloc and free symbols,
// so one operator new is not counted a second time as a malloc.
void* __libc_malloc(size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace realtime {

void watchThisThread(bool on) { keltoRealtimeWatch(on); }

// The array starts uninitialised, so the C part must fill all four slots, in the order in which
// Counts declares its members.
Counts counts() {
    long c[4];
    keltoRealtimeCounts(c);
    return Counts{c[0], c[1], c[2], c[3]};
}

void resetCounts() { keltoRealtimeReset(); }
const char* lastCounted() { return keltoRealtimeLast(); }

// Restores the saved state rather than switching the watch on, so a scope opened on an unwatched
// thread leaves it unwatched.
Unwatched::Unwatched() : was_(keltoRealtimeWatch(false)) {}
Unwatched::~Unwatched() { keltoRealtimeWatch(was_); }

}  // namespace realtime

// Noted before allocating, so a failed attempt counts too. A request for 0 bytes asks for 1,
// because operator new must not return null.
void* operator new(size_t size) {
    keltoRealtimeNoteAllocation("operator new");
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The array forms forward without noting anything themselves, which keeps the count at one per
// call.
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    keltoRealtimeNoteAllocation("operator new");
    return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(size_t size, std::align_val_t alignment) {
    keltoRealtimeNoteAllocation("operator new");
    if (void* p = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// Deleting null is legal and releases nothing, so it is not counted. Memory from __libc_memalign
// is freed the same way as the rest, which lets every other form of delete end here.
void operator delete(void* p) noexcept {
    if (p) keltoRealtimeNoteRelease("operator delete");
    __libc_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
