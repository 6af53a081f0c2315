// The audio thread's calls into Kelto.vst3 allocate nothing, make no system call and take no lock:
// process with points of every kind, output changes, a program change, bypass and the flush.
#include <gtest/gtest.h>

#include "tests/validator/RealtimeExpect.h"
#include "tests/vst3/RenderCompare.h"

using namespace vst3test;

namespace {

// One run of the test. The name doubles as the label in test output, and the three flags are
// independent, so a scenario can have a transport without points or bypass without a transport.
struct Scenario {
    const char* name;
    double rate;
    v3::int32 block;
    bool points;     // parameter points in every block
    bool context;    // a playing transport
    bool bypassed;   // bypass switched on half way
};

// gtest finds this overload through the argument's type and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class Vst3AudioThread : public ::testing::TestWithParam<Scenario> {};

TEST_P(Vst3AudioThread, AllocatesNothingAndMakesNoSystemCall) {
    const Scenario& s = GetParam();
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    instance->start(s.rate, s.block);
    const Signal in(static_cast<size_t>(s.block));
    Stereo out(static_cast<size_t>(s.block));
    const float* ins[2] = {in.left.data(), in.right.data()};
    float* outs[2] = {out.left.data(), out.right.data()};
    vst3host::ParamChanges changes, output;
    v3::ProcessContext context{};
    context.state = v3::ProcessContext::kPlaying | v3::ProcessContext::kTempoValid |
                    v3::ProcessContext::kProjectTimeMusicValid;
    context.tempo = 128.0;
    // About 4.5 seconds of sound, with one block added for the remainder the division drops: 44100
    // * 4.5 = 198450 frames in blocks of 512 gives 387 + 1 = 388.
    const long blocks = static_cast<long>(s.rate * 4.5) / s.block + 1;

    realtime::resetCounts();
    realtime::watchThisThread(true);
    for (long b = 0; b < blocks; ++b) {
        changes.clear();
        output.clear();
        if (s.points) {
            // The remainder keeps the offset inside the block, so over time points land on every
            // frame from 0 to block - 1.
            const v3::int32 at = static_cast<v3::int32>(b % s.block);
            changes.add(static_cast<v3::ParamID>(b % 23), at, static_cast<double>(b % 7) / 6.0);
            changes.add(kControllerBase + static_cast<v3::ParamID>(b % 128), 0, static_cast<double>(b % 5) / 4.0);
            // Blocks 3, 53, 103 and so on change the program; block 53 asks for 53 % 32 = 21, sent
            // as 21/31.
            if (b % 50 == 3) changes.add(kProgramId, at, static_cast<double>(b % 32) / 31.0);
        }
        if (s.bypassed && b == blocks / 2) changes.add(kBypassId, 0, 1.0);
        vst3host::BlockInput input;
        input.changes = &changes;
        input.outChanges = &output;
        input.context = s.context ? &context : nullptr;
        instance->process(ins, outs, s.block, input);
        // The flush reuses the block's input, so the same points arrive a second time, now with no
        // frames and null buffers.
        if (b % 16 == 0) instance->process(nullptr, nullptr, 0, input);  // a flush now and then
        // The position counts quarter notes: 64 frames at 48000 Hz and 128 bpm advance it by 64 *
        // 128 / (60 * 48000), about 0.0028.
        context.projectTimeMusic += s.block * context.tempo / (60.0 * s.rate);
    }
    // The watch ends before the check, because reporting a failure may itself allocate.
    realtime::watchThisThread(false);

    realtime::expectNothingCounted();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Vst3AudioThread,
                         ::testing::Values(Scenario{"plain44k", 44100.0, 512, false, false, false},
                                           Scenario{"single_frames", 44100.0, 1, false, true, false},
                                           Scenario{"points48k", 48000.0, 64, true, true, false},
                                           Scenario{"large_blocks", 96000.0, 8192, true, false, true},
                                           Scenario{"bypassed", 44100.0, 300, true, true, true}));

// The watch sees the module's own work: creating an instance allocates.
TEST(Vst3AudioThreadWatch, SeesTheModulesAllocations) {
    ASSERT_TRUE(bundleModule());
    realtime::resetCounts();
    realtime::watchThisThread(true);
    auto instance = vst3host::Instance::create(bundleModule());
    realtime::watchThisThread(false);
    ASSERT_NE(instance, nullptr);
    // Without this control, the zero counts demanded above could also come from a watch that
    // misses the module's calls.
    EXPECT_GE(realtime::counts().allocations, 1);
}

}  // namespace
