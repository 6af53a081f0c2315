// The host's threads at work at once: the audio thread processing while the user-interface thread
// sets parameters, changes programs, sends queries and opens and closes other instances.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>
#include <thread>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs `ui` over and over on a second thread until the audio thread has processed `in`.
template <typename Ui>
Stereo processWhile(host::HostedEffect& fx, const Stereo& in, int block, Ui ui) {
    std::atomic<bool> done{false};
    std::atomic<long> rounds{0};
    std::thread uiThread([&] {
        while (!done.load(std::memory_order_relaxed)) {
            ui();
            rounds.fetch_add(1, std::memory_order_relaxed);
        }
    });
    Stereo out(in.frames(), kNaN);
    render(fx, in, out, blockSizes(in.frames(), {block}));
    // At least one round overlaps the processing, however the threads are scheduled.
    while (rounds.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    done = true;
    uiThread.join();
    return out;
}

}  // namespace

TEST(Threads, ParametersSetWhileTheAudioThreadProcesses) {
    auto fx = startedInstance(44100.0f, 64);
    ASSERT_TRUE(fx);
    fx->setProgram(9);
    std::mt19937 generator(5);
    float last[23];
    for (float& v : last) v = -1.0f;
    const Stereo in = noise(60000, 5, 0.6f);
    Stereo out = processWhile(*fx, in, 64, [&] {
        VstInt32 index = static_cast<VstInt32>(generator() % 23);
        float value = static_cast<float>(generator() % 10001) / 10000.0f;
        fx->setParameter(index, value);
        last[index] = value;
        char text[256];
        fx->dispatch(effGetParamDisplay, index, 0, text);
        (void)fx->getParameter(index);
    });
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), 40.0f);
    // The audio thread never overwrites what the host set.
    for (VstInt32 i = 0; i < 23; ++i) {
        if (last[i] < 0.0f || i == kLfo1Bank || i == kLfo2Bank) continue;
        EXPECT_EQ(fx->getParameter(i), last[i]) << "parameter " << i;
    }
}

TEST(Threads, ProgramChangesWhileTheAudioThreadProcesses) {
    auto fx = startedInstance(44100.0f, 128);
    ASSERT_TRUE(fx);
    VstInt32 program = 0;
    const Stereo in = noise(60000, 6, 0.6f);
    Stereo out = processWhile(*fx, in, 128, [&] {
        program = (program + 5) % 32;
        fx->setProgram(program);
        char name[256];
        fx->dispatch(effGetProgramName, 0, 0, name);
        fx->dispatch(effGetProgramNameIndexed, (program + 1) % 32, 0, name);
    });
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), 40.0f);
    EXPECT_EQ(fx->program(), program);
}

// MIDI arrives on the audio thread while the user-interface thread sets the same parameters.
TEST(Threads, MidiOnTheAudioThreadWhileTheUiSetsParameters) {
    auto fx = startedInstance(44100.0f, 64);
    ASSERT_TRUE(fx);
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (uint32_t k = 0; !done.load(std::memory_order_relaxed); ++k)
            fx->setParameter(static_cast<VstInt32>(k % 23), static_cast<float>(k % 101) / 100.0f);
    });
    const Stereo in = noise(64 * 600, 7, 0.6f);
    Stereo out(in.frames(), kNaN);
    for (size_t at = 0, k = 0; at < in.frames(); at += 64, ++k) {
        fx->sendMidi(static_cast<uint8_t>(0xB0 | (k % 16)), static_cast<uint8_t>(k % 128),
                     static_cast<uint8_t>((k * 13) % 128));
        float* inputs[2] = {const_cast<float*>(in.left.data() + at), const_cast<float*>(in.right.data() + at)};
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        fx->process(inputs, outputs, 64);
    }
    done = true;
    ui.join();
    EXPECT_TRUE(allFinite(out));
    EXPECT_LT(peak(out), 40.0f);
}

// A host opens and closes instances on its user-interface thread while another one plays; the
// playing one must sound exactly as it does alone. The audio thread paces itself by the other
// thread's progress, so that every one of the instances opens and closes while blocks are processed.
TEST(Threads, OpenAndCloseWhileAnotherInstanceProcesses) {
    constexpr int kCycles = 40, kBlocksPerCycle = 20, kBlock = 64;
    const Stereo in = noise(static_cast<size_t>(kCycles * kBlocksPerCycle * kBlock), 8, 0.6f);
    Stereo alone;
    {
        auto fx = startedInstance(44100.0f, kBlock);
        ASSERT_TRUE(fx);
        fx->setProgram(4);
        render(*fx, in, alone, blockSizes(in.frames(), {kBlock}));
    }
    auto fx = startedInstance(44100.0f, kBlock);
    ASSERT_TRUE(fx);
    fx->setProgram(4);
    std::atomic<int> cyclesDone{0};
    Stereo busy(in.frames(), kNaN);
    std::thread audio([&] {
        for (int b = 0; b < kCycles * kBlocksPerCycle; ++b) {
            while (cyclesDone.load(std::memory_order_acquire) < b / kBlocksPerCycle) std::this_thread::yield();
            const size_t at = static_cast<size_t>(b) * kBlock;
            float* inputs[2] = {const_cast<float*>(in.left.data() + at), const_cast<float*>(in.right.data() + at)};
            float* outputs[2] = {busy.left.data() + at, busy.right.data() + at};
            fx->process(inputs, outputs, kBlock);
        }
    });
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        auto other = startedInstance(cycle % 2 ? 96000.0f : 44100.0f, 256);
        if (!other) {
            ADD_FAILURE() << "no instance in cycle " << cycle;
            break;
        }
        other->setProgram(cycle % 32);
        Stereo small = noise(512, 1), out;
        render(*other, small, out, blockSizes(small.frames(), {256}));
        other->suspend();
        other->close();
        cyclesDone.store(cycle + 1, std::memory_order_release);
    }
    cyclesDone.store(kCycles, std::memory_order_release);
    audio.join();
    EXPECT_EQ(firstDifference(alone, busy), -1);
}

// Instances on parallel audio threads (a host with several tracks) share nothing.
TEST(Threads, InstancesOnParallelThreadsMatchASingleThread) {
    const Stereo in = noise(50000, 9, 0.6f);
    Stereo reference;
    {
        auto fx = startedInstance(48000.0f, 96);
        ASSERT_TRUE(fx);
        fx->setProgram(21);
        render(*fx, in, reference, blockSizes(in.frames(), {96}));
    }
    constexpr int kThreads = 4;
    std::vector<Stereo> outs(kThreads);
    std::vector<std::unique_ptr<host::HostedEffect>> effects;
    for (int t = 0; t < kThreads; ++t) {
        effects.push_back(startedInstance(48000.0f, 96));
        ASSERT_TRUE(effects.back());
        effects.back()->setProgram(21);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { render(*effects[static_cast<size_t>(t)], in, outs[static_cast<size_t>(t)], blockSizes(in.frames(), {96})); });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(firstDifference(outs[static_cast<size_t>(t)], reference), -1) << "thread " << t;
}
