// Replacements of the C library's allocation, I/O, sleep and lock entry points that count the calls
// made on a watched thread and then do the real work. The test executable exports them, so the
// plug-in module, loaded later with dlopen, binds to them instead of the C library's.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

// Counts the calls a watched thread makes in four groups, then hands each call on with its
// arguments and result intact. The watch flag belongs to each thread, while the counters and the
// last name are shared by the whole process. Allocation goes straight to glibc's own __libc_
// functions, which need no lookup; the other wrappers find the next definition with dlsym on first
// use and keep it, and a lookup that itself allocates therefore cannot recurse. A measurement
// resets the counters, switches the watch on, runs the code, switches it off and then reads.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

// A plain thread-local flag of the executable: static TLS, no allocation on first use.
static _Thread_local bool watched = false;
// Atomic because several threads may be watched at once and the reader may be yet another one.
static atomic_long allocationCount, releaseCount, systemCallCount, lockCount;
// Holds the pointer, not a copy, so a name passed to note must stay valid until it is read or
// replaced; the wrappers here pass string literals.
static _Atomic(const char*) lastName = "";

// Runs inside malloc, so it must not allocate, lock or print. An unwatched thread leaves before
// touching shared state. Relaxed order is enough for plain tallies, but count and name are two
// separate updates: with two watched threads, the name may come from the other one's call.
static inline void note(atomic_long* counter, const char* name) {
    if (!watched) return;
    atomic_fetch_add_explicit(counter, 1, memory_order_relaxed);
    atomic_store_explicit(&lastName, name, memory_order_relaxed);
}

// The interface of RealtimeShim.h, in C.
bool keltoRealtimeWatch(bool on) {
    // Handing back the former state lets watches nest: code under watch passes false, gets true,
    // and passes that true again when done, while code that was never watched gets false and stays
    // unwatched.
    bool was = watched;
    watched = on;
    return was;
}

// The order is fixed: allocations, releases, system calls, locks. The caller provides room for all
// four. Each is loaded separately, so the set is consistent only while no watched thread is
// running.
void keltoRealtimeCounts(long out[4]) {
    out[0] = atomic_load(&allocationCount);
    out[1] = atomic_load(&releaseCount);
    out[2] = atomic_load(&systemCallCount);
    out[3] = atomic_load(&lockCount);
}

// Leaves the watch flags as they are: a thread still being watched goes on counting from zero.
void keltoRealtimeReset(void) {
    atomic_store(&allocationCount, 0);
    atomic_store(&releaseCount, 0);
    atomic_store(&systemCallCount, 0);
    atomic_store(&lockCount, 0);
    atomic_store(&lastName, "");
}

const char* keltoRealtimeLast(void) { return atomic_load(&lastName); }

// Counts an allocation for operator new, which the C++ part defines.
void keltoRealtimeNoteAllocation(const char* name) { note(&allocationCount, name); }
// The counterpart for releases; like the one above it only counts, and the caller does the real
// work.
void keltoRealtimeNoteRelease(const char* name) { note(&releaseCount, name); }

// ---- allocation ----

void* malloc(size_t size) {
    note(&allocationCount, "malloc");
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    note(&allocationCount, "calloc");
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    // One allocation whatever the outcome, even when the block shrinks or stays in place; the old
    // block is not counted as a release.
    note(&allocationCount, "realloc");
    return __libc_realloc(p, size);
}

void free(void* p) {
    // Freeing null does nothing, so it is not held against the watched thread.
    if (p) note(&releaseCount, "free");
    __libc_free(p);
}

void* aligned_alloc(size_t alignment, size_t size) {
    note(&allocationCount, "aligned_alloc");
    // Takes the same route as memalign but is noted under its own name, so the report shows which
    // function was called.
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    note(&allocationCount, "memalign");
    return __libc_memalign(alignment, size);
}

// Unlike its neighbours it reports failure through the return value, and on failure the caller's
// pointer keeps its old content.
int posix_memalign(void** out, size_t alignment, size_t size) {
    note(&allocationCount, "posix_memalign");
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

// ---- system calls: files, terminal, sleeps, memory mapping ----

#define KELTO_FORWARD(ret, name, params, args)                                  \
    ret name params {                                                \
        note(&systemCallCount, #name);                                           \
        static ret(*next) params; if (!next) next = (ret(*) params)dlsym(RTLD_NEXT, #name);                          \
        return next args;                                                       \
    }

// The name serves as both the symbol to look up and the text reported: a watched write adds one
// system call and leaves "write" as the last name. The count comes before the real call, so a call
// that fails counts too.
KELTO_FORWARD(ssize_t, write, (int fd, const void* data, size_t n), (fd, data, n))
KELTO_FORWARD(ssize_t, read, (int fd, void* data, size_t n), (fd, data, n))
KELTO_FORWARD(int, close, (int fd), (fd))
KELTO_FORWARD(FILE*, fopen, (const char* path, const char* mode), (path, mode))
KELTO_FORWARD(FILE*, fopen64, (const char* path, const char* mode), (path, mode))
KELTO_FORWARD(int, fclose, (FILE * f), (f))
KELTO_FORWARD(size_t, fwrite, (const void* data, size_t size, size_t n, FILE* f), (data, size, n, f))
KELTO_FORWARD(size_t, fread, (void* data, size_t size, size_t n, FILE* f), (data, size, n, f))
KELTO_FORWARD(int, fflush, (FILE * f), (f))
KELTO_FORWARD(int, fputs, (const char* s, FILE* f), (s, f))
KELTO_FORWARD(int, puts, (const char* s), (s))
KELTO_FORWARD(int, fputc, (int c, FILE* f), (c, f))
KELTO_FORWARD(int, putchar, (int c), (c))
KELTO_FORWARD(int, vprintf, (const char* format, va_list args), (format, args))
KELTO_FORWARD(int, vfprintf, (FILE * f, const char* format, va_list args), (f, format, args))
KELTO_FORWARD(int, nanosleep, (const struct timespec* t, struct timespec* rest), (t, rest))
KELTO_FORWARD(int, clock_nanosleep, (clockid_t c, int flags, const struct timespec* t, struct timespec* rest),
              (c, flags, t, rest))
KELTO_FORWARD(int, usleep, (useconds_t us), (us))
KELTO_FORWARD(unsigned, sleep, (unsigned s), (s))
KELTO_FORWARD(int, sched_yield, (), ())
KELTO_FORWARD(void*, mmap, (void* at, size_t n, int prot, int flags, int fd, off_t offset),
              (at, n, prot, flags, fd, offset))
KELTO_FORWARD(int, munmap, (void* at, size_t n), (at, n))
KELTO_FORWARD(int, mprotect, (void* at, size_t n, int prot), (at, n, prot))
KELTO_FORWARD(int, madvise, (void* at, size_t n, int advice), (at, n, advice))
KELTO_FORWARD(int, poll, (struct pollfd * fds, nfds_t n, int timeout), (fds, n, timeout))
KELTO_FORWARD(int, select, (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t), (n, r, w, e, t))

int open(const char* path, int flags, ...) {
    // Written out because the macro cannot forward a variable argument list.
    note(&systemCallCount, "open");
    va_list args;
    va_start(args, flags);
    // The third argument is taken only when the flags call for it: O_RDWR | O_CREAT with 0600
    // passes 0600 on, while plain O_RDONLY passes 0, which the real open ignores.
    int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
    va_end(args);
    static int (*next)(const char*, int, ...); if (!next) next = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    note(&systemCallCount, "openat");
    va_list args;
    va_start(args, flags);
    int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
    va_end(args);
    static int (*next)(int, const char*, int, ...); if (!next) next = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    return next(dir, path, flags, mode);
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // No note here, since the vprintf wrapper above takes the count: one printf gives one system
    // call, reported as "vprintf". Noting it here as well would count it twice.
    int n = vprintf(format, args);
    va_end(args);
    return n;
}

int fprintf(FILE* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Counted once inside the vfprintf wrapper, and reported under that name.
    int n = vfprintf(f, format, args);
    va_end(args);
    return n;
}

long syscall(long number, ...) {
    note(&systemCallCount, "syscall");
    va_list args;
    va_start(args, number);
    long a[6];
    // The number does not tell how many arguments follow, so six are passed on, the most a Linux
    // system call takes; the kernel reads just those the call uses.
    for (int i = 0; i < 6; ++i) a[i] = va_arg(args, long);
    va_end(args);
    static long (*next)(long, ...); if (!next) next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// ---- locks ----

#define KELTO_FORWARD_LOCK(name, params, args)                                   \
    int name params {                                                 \
        note(&lockCount, #name);                                                  \
        static int(*next) params; if (!next) next = (int(*) params)dlsym(RTLD_NEXT, #name);                           \
        return next args;                                                        \
    }

// Counted on every call, contended or not, because even a lock that is free now could make an
// audio thread wait another time. A trylock that fails counts as well; unlocking does not.
KELTO_FORWARD_LOCK(pthread_mutex_lock, (pthread_mutex_t * m), (m))
KELTO_FORWARD_LOCK(pthread_mutex_trylock, (pthread_mutex_t * m), (m))
KELTO_FORWARD_LOCK(sem_wait, (sem_t * s), (s))
