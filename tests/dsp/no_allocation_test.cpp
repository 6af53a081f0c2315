// processReplacing allocates nothing: this program replaces the global operator new and counts the
// allocations made on the thread that plays the host's audio thread. The same replacement can refuse
// large requests, as a machine short of memory would, to show that the engine then passes audio
// through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "tests/dsp/DspTestSupport.h"

namespace {

std::atomic<long> audioThreadAllocations{0};
thread_local bool onAudioThread = false;
std::atomic<bool> refuseLargeRequests{false};
constexpr std::size_t kLarge = 1 << 20;

void* allocate(std::size_t size) {
    if (onAudioThread) audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (onAudioThread) audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (onAudioThread) audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size >= kLarge && refuseLargeRequests.load()) return nullptr;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Runs `work` on a thread of its own, as a host's audio thread, and counts what it allocated.
template <class Work>
long allocationsOnAudioThread(Work work) {
    audioThreadAllocations.store(0);
    std::thread audio([&] {
        onAudioThread = true;
        work();
        onAudioThread = false;
    });
    audio.join();
    return audioThreadAllocations.load();
}

// The counter sees the module's allocations: resume allocates the delay rings.
TEST(NoAllocation, CounterSeesTheModulesAllocations) {
    auto fx = dsptest::startedInstance({});
    ASSERT_TRUE(fx);
    EXPECT_GE(allocationsOnAudioThread([&] { fx->resume(); }), 2);
}

TEST(NoAllocation, ProcessingAllocatesNothing) {
    auto fx = dsptest::startedInstance({{kFreq, 0.8f}, {kMix, 0.7f}, {kNotches, 0.5f}, {kFeedback, 0.9f},
                                        {kDelayMix, 0.5f}, {kDelayCrossfade, 0.5f}, {kLfo1Amount, 0.7f},
                                        {kLfo1Wave, 0.5f}, {kLfo2Amount, 0.5f}, {kLfo2Bank, 1.0f}});
    ASSERT_TRUE(fx);
    fx->transport().tempoValid = true;
    fx->transport().ppqValid = true;
    const dsptest::Stereo in = dsptest::mixedSignal(20000);
    dsptest::Stereo out(in.size());
    auto work = [&] {
        for (int32_t block : {1, 16, 100, 512, 4096}) {
            fx->processBlocks(in.left.data(), in.right.data(), out.left.data(), out.right.data(), in.size(), block);
            fx->setParameter(kNotches, block % 2 ? 0.25f : 0.75f);
            fx->setParameter(kDelayTimeL, block % 2 ? 0.25f : 0.75f);
        }
    };
    // Our host records every callback in a list; a first pass grows it, and clearing keeps its room,
    // so that the counted pass sees only what the module allocates.
    work();
    fx->clearCalls();
    EXPECT_EQ(allocationsOnAudioThread(work), 0);
}

// Without its delay rings the engine cannot run; it passes the input through unchanged until a
// later resume gets them.
TEST(NoMemory, EngineWithoutRingsPassesTheInputThrough) {
    auto fx = dsptest::startedInstance({{kFreq, 0.8f}, {kMix, 1.0f}, {kFeedback, 0.5f}});
    ASSERT_TRUE(fx);
    const dsptest::Stereo in = dsptest::mixedSignal(10000);
    refuseLargeRequests = true;
    fx->suspend();
    fx->resume();
    refuseLargeRequests = false;
    dsptest::Stereo io = in;
    fx->processBlocks(io.left.data(), io.right.data(), io.left.data(), io.right.data(), io.size(), 512);
    EXPECT_EQ(io.left, in.left);
    EXPECT_EQ(io.right, in.right);

    fx->suspend();
    fx->resume();
    const dsptest::Stereo out = dsptest::run(*fx, in, 512);
    EXPECT_NE(out.left, in.left);
}

}  // namespace
