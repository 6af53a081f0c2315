// Buses and arrangements, sample sizes, latency and tail, and the orders hosts switch in.
#include <gtest/gtest.h>

#include "tests/vst3/RenderCompare.h"

using namespace vst3test;

namespace {

// Checks what a host learns when it queries the plug-in's buses, formats and tail, and whether
// switching it on and off leaves the sound intact. Each test works on an instance of its own, so
// nothing carries over between tests. The first three put valid and invalid requests to the
// component and processor and compare the answers. The tail test sends parameter changes in blocks
// without frames, and the last test plays one signal through both plug-in formats and compares the
// two outputs bit for bit.
struct BusCase {
    v3::MediaType type;
    v3::BusDirection dir;
    v3::int32 count;
    const char* name;
    v3::int32 channels;
};

TEST(Vst3Buses, StereoInStereoOutAndOneMidiInput) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    // The event output row has a count of 0, so it skips the block guarded by the count, its null
    // name is never read, and it takes part only in the count check and the refusals.
    const BusCase cases[] = {
        {v3::kAudio, v3::kInput, 1, "Input", 2},
        {v3::kAudio, v3::kOutput, 1, "Output", 2},
        {v3::kEvent, v3::kInput, 1, "MIDI In", 16},
        {v3::kEvent, v3::kOutput, 0, nullptr, 0},
    };
    for (const BusCase& c : cases) {
        v3::IComponent* component = instance->component();
        EXPECT_EQ(component->getBusCount(c.type, c.dir), c.count) << c.type << "/" << c.dir;
        v3::BusInfo bus{};
        if (c.count) {
            ASSERT_EQ(component->getBusInfo(c.type, c.dir, 0, bus), v3::kResultOk);
            EXPECT_EQ(vst3host::narrow(bus.name), c.name);
            EXPECT_EQ(bus.channelCount, c.channels);
            EXPECT_EQ(bus.busType, v3::kMain);
            // The flag is masked out before the comparison, so further flags on the bus would not
            // fail the test.
            EXPECT_EQ(bus.flags & v3::BusInfo::kDefaultActive, v3::BusInfo::kDefaultActive);
            EXPECT_EQ(bus.mediaType, c.type);
            EXPECT_EQ(bus.direction, c.dir);
            EXPECT_EQ(component->activateBus(c.type, c.dir, 0, 1), v3::kResultOk);
        }
        // Valid indices run from 0 to count - 1, so count is the first one past the end: 1 for the
        // audio input, 0 for the event output. The refusals are checked for every row, whether or
        // not it has a bus.
        EXPECT_NE(component->getBusInfo(c.type, c.dir, c.count, bus), v3::kResultOk);
        EXPECT_NE(component->getBusInfo(c.type, c.dir, -1, bus), v3::kResultOk);
        EXPECT_NE(component->activateBus(c.type, c.dir, c.count, 1), v3::kResultOk);
    }
}

// One offer of bus layouts; the lengths of the two lists are the bus counts passed to the
// processor.
struct Arrangement {
    const char* name;
    std::vector<v3::SpeakerArrangement> in, out;
    bool accepted;
};

TEST(Vst3Buses, OnlyStereoArrangementsAreAccepted) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    // Arrangements are bit masks with one bit per speaker: mono sets a single bit, and 0x3F sets
    // six for 5.1.
    const v3::SpeakerArrangement mono = 1 << 19, surround = 0x3F;
    const Arrangement cases[] = {
        {"stereo", {v3::kStereo}, {v3::kStereo}, true},
        {"mono in", {mono}, {v3::kStereo}, false},
        {"mono out", {v3::kStereo}, {mono}, false},
        {"5.1", {surround}, {surround}, false},
        {"two inputs", {v3::kStereo, v3::kStereo}, {v3::kStereo}, false},
        {"no buses", {}, {}, false},
        {"no output", {v3::kStereo}, {}, false},
    };
    for (const Arrangement& a : cases) {
        // The table is const but the call takes non-const pointers, so it gets copies. An empty
        // list is passed as null with a count of 0.
        auto in = a.in, out = a.out;
        const v3::tresult result = instance->processor()->setBusArrangements(
            in.empty() ? nullptr : in.data(), static_cast<v3::int32>(in.size()), out.empty() ? nullptr : out.data(),
            static_cast<v3::int32>(out.size()));
        EXPECT_EQ(result == v3::kResultTrue, a.accepted) << a.name;
        // Whatever was offered, the arrangement stays stereo.
        for (v3::BusDirection dir : {v3::kInput, v3::kOutput}) {
            v3::SpeakerArrangement arrangement = 0;
            ASSERT_EQ(instance->processor()->getBusArrangement(dir, 0, arrangement), v3::kResultOk);
            EXPECT_EQ(arrangement, v3::kStereo) << a.name;
        }
    }
    // Index 1 is past the single input bus, so the query must fail.
    v3::SpeakerArrangement arrangement = 0;
    EXPECT_NE(instance->processor()->getBusArrangement(v3::kInput, 1, arrangement), v3::kResultOk);
}

TEST(Vst3Buses, ThirtyTwoBitSamplesOnlyNoLatency) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->processor()->canProcessSampleSize(v3::kSample32), v3::kResultTrue);
    EXPECT_EQ(instance->processor()->canProcessSampleSize(v3::kSample64), v3::kResultFalse);
    EXPECT_EQ(instance->processor()->getLatencySamples(), 0u);
    // Each of the two setups has just one unacceptable value, the 64-bit sample size here and the
    // block size of 0 below, so a refusal can be traced to it.
    v3::ProcessSetup setup{v3::kRealtime, v3::kSample64, 512, 48000.0};
    EXPECT_NE(instance->processor()->setupProcessing(setup), v3::kResultOk);
    v3::ProcessSetup bad{v3::kRealtime, v3::kSample32, 0, 48000.0};
    EXPECT_NE(instance->processor()->setupProcessing(bad), v3::kResultOk);
}

// The tail: infinite while FEEDBACK can make the output ring on, else none. The delays reach the
// output only through the feedback loop, so the delay mix alone makes no tail. The blocks hold no
// frames, so the engine's ramped loop gain stays where it was (at zero).
TEST(Vst3Buses, TailFollowsWhatCanRingOn) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    instance->start();
    struct Step {
        v3::ParamID id;
        double value;
        v3::uint32 tail;
    };
    // The steps build on each other, because a parameter keeps its value until a later step sets
    // it. With 21 at 1.0 and 3 still at 0.0 there is no tail; 3 at 0.5 makes it infinite, and it
    // stays so when 21 returns to 0.0, until 3 does too.
    const Step steps[] = {
        {3, 0.0, 0}, {21, 0.0, 0}, {3, 0.5, v3::kInfiniteTail}, {3, 0.0, 0}, {21, 1.0, 0},
        {3, 0.5, v3::kInfiniteTail}, {21, 0.0, v3::kInfiniteTail}, {3, 0.0, 0},
    };
    vst3host::ParamChanges changes;
    for (const Step& s : steps) {
        // Without clearing, the points of earlier steps would be sent again along with the new
        // one.
        changes.clear();
        changes.add(s.id, 0, s.value);
        vst3host::BlockInput input;
        input.changes = &changes;
        // Null buffers are acceptable here because the block has zero frames; the call only
        // delivers the parameter change.
        instance->process(nullptr, nullptr, 0, input);
        EXPECT_EQ(instance->processor()->getTailSamples(), s.tail) << s.id << "=" << s.value;
    }
}

// Switching on and off in the orders hosts use renders as the VST2 module switched the same way.
TEST(Vst3Buses, SwitchingOrdersRenderAsTheVst2Module) {
    const Signal in(12000);
    // Order 0 plays straight through, order 1 adds a second activation, and order 2 has that
    // second activation as well as the change of rate halfway.
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        auto instance = newInstance();
        auto fx = testing_support::newInstance();
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(fx, nullptr);
        fx->setProgram(5);
        vst3host::ParamChanges changes;
        // Programs 0 to 31 are spread over the range 0 to 1 in 31 steps, so program 5 is 5 / 31.
        changes.add(kProgramId, 0, 5 / 31.0);
        vst3host::BlockInput input;
        input.changes = &changes;
        instance->process(nullptr, nullptr, 0, input);  // a flush before any setup
        fx->start(48000.0f, 512);
        instance->start(48000.0, 512);
        if (order >= 1) {
            // Activated twice (as Ardour does): the second changes nothing.
            EXPECT_EQ(instance->component()->setActive(1), v3::kResultOk);
            fx->resume();
        }
        // The VST2 render goes to a and the VST 3 render to b; each half of the 12000 frames fills
        // its own part of both.
        Stereo a(in.frames()), b(in.frames());
        fx->processBlocks(in.left.data(), in.right.data(), a.left.data(), a.right.data(), 6000, 512);
        instance->processBlocks(in.left.data(), in.right.data(), b.left.data(), b.right.data(), 6000, 512);
        if (order == 2) {
            // Off, a new rate, on again.
            fx->suspend();
            // Stopping has to come before the new start, since a setup with another rate is
            // refused while the instance is active, as the other branch checks.
            instance->stop();
            fx->setSampleRate(44100.0f);
            instance->start(44100.0, 512);
            fx->resume();
        } else {
            // The rate cannot change while switched on.
            v3::ProcessSetup setup{v3::kRealtime, v3::kSample32, 512, 44100.0};
            // The refused setup must also leave the running state alone: the second half is still
            // compared with a VST2 render that stayed at 48 kHz.
            EXPECT_NE(instance->processor()->setupProcessing(setup), v3::kResultOk);
        }
        fx->processBlocks(in.left.data() + 6000, in.right.data() + 6000, a.left.data() + 6000, a.right.data() + 6000,
                          6000, 512);
        instance->processBlocks(in.left.data() + 6000, in.right.data() + 6000, b.left.data() + 6000,
                                b.right.data() + 6000, 6000, 512);
        EXPECT_EQ(firstDifference(a, b), -1);
        // Both buffers start out as zeros, so two silent renders would compare equal; this makes
        // sure there was sound to compare.
        EXPECT_TRUE(audible(b));
    }
}

}  // namespace
