// Counts the allocations, system calls and lock operations that a watched thread makes.
#pragma once

namespace realtime {

struct Counts {
    long allocations = 0;  // malloc, calloc, realloc, operator new and the aligned forms
    long releases = 0;     // free and operator delete
    long systemCalls = 0;  // file and terminal I/O, sleeps, memory mapping, raw system calls
    long locks = 0;        // mutex, condition variable and semaphore waits
};

// While on, every counted call made on the calling thread is counted; other threads never are.
void watchThisThread(bool on);
Counts counts();
void resetCounts();
// The name of the last call counted, for failure messages.
const char* lastCounted();

// Pauses the watch for the current scope: the host's own work inside a callback is not the
// plug-in's.
class Unwatched {
public:
    Unwatched();
    ~Unwatched();
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;

private:
    bool was_;
};

}  // namespace realtime
