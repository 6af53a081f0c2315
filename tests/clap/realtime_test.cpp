// Kelto.clap's process on the audio thread allocates nothing, makes no system call and takes no lock, with events of every kind in the blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"
#include "tests/validator/RealtimeExpect.h"

namespace {

struct Scenario {
    const char* name;
    double rate;
    uint32_t block;
    bool events;     // parameter values at many offsets, MIDI, a transport change, bypass on and off
    bool transport;  // the host's transport with tempo and position
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The host's output list: a fixed store, as a real-time host keeps one.
struct FixedSink {
    std::array<clap::EventParamValue, 64> events{};
    size_t count = 0;
    clap::OutputEvents list{this, &FixedSink::push};
    static bool push(const clap::OutputEvents* l, const clap::EventHeader* e) {
        auto* self = static_cast<FixedSink*>(l->context);
        if (self->count == self->events.size() || e->size > sizeof(clap::EventParamValue)) return false;
        std::memcpy(&self->events[self->count++], e, e->size);
        return true;
    }
};

class ClapAudioThread : public ::testing::TestWithParam<Scenario> {};

TEST_P(ClapAudioThread, AllocatesNothingAndMakesNoSystemCall) {
    const Scenario& s = GetParam();
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const auto* presets = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    ASSERT_TRUE(presets->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, "4"));
    ASSERT_TRUE(plugin->activate(s.rate, 1, s.block));
    ASSERT_TRUE(plugin->startProcessing());

    // Everything the host prepares before the audio callback.
    clap_host::EventList events[2];
    for (int variant = 0; variant < 2; ++variant) {
        if (!s.events) break;
        for (uint32_t t = 0; t < s.block; t += 1 + s.block / 13) {
            events[variant].paramValue(t, (t + variant) % kNumParams, (t % 7) / 6.0);
            events[variant].midi(t, 0xB0, 7, static_cast<uint8_t>(t & 0x7F));
        }
        events[variant].paramValue(s.block / 2, kNumParams, variant);  // bypass
        events[variant].transport(s.block / 3, clap_host::transportEvent(90.0, 3.0, variant == 0));
        events[variant].gesture(0, kFreq, true);
    }
    const clap::EventTransport transport = clap_host::transportEvent(128.0, 1.0, true);
    clap_test::Stereo in(s.block, 3);
    std::vector<float> outLeft(s.block), outRight(s.block);
    float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    clap::AudioBuffer inBuffer{inputs, nullptr, 2, 0, 0};
    clap::AudioBuffer outBuffer{outputs, nullptr, 2, 0, 0};
    FixedSink sink;
    clap::Process p{};
    p.steadyTime = 0;
    p.framesCount = s.block;
    p.transport = s.transport ? &transport : nullptr;
    p.audioInputs = &inBuffer;
    p.audioOutputs = &outBuffer;
    p.audioInputsCount = 1;
    p.audioOutputsCount = 1;
    p.outEvents = &sink.list;
    const long blocks = static_cast<long>(s.rate * 4.5) / s.block + 1;  // past control updates and a ring's wrap
    const clap::Plugin* raw = plugin->plugin();

    realtime::resetCounts();
    realtime::watchThisThread(true);
    for (long b = 0; b < blocks; ++b) {
        p.inEvents = events[b % 2].input();
        sink.count = 0;
        raw->process(raw, &p);
        p.steadyTime += s.block;
        if (b % 97 == 96) raw->reset(raw);  // also an audio-thread call
        if (b % 89 == 88) plugin->params()->flush(raw, p.inEvents, &sink.list);
    }
    realtime::watchThisThread(false);

    realtime::expectNothingCounted();
    plugin->stopProcessing();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ClapAudioThread,
                         ::testing::Values(Scenario{"plain44k", 44100, 512, false, false},
                                           Scenario{"single_frames", 44100, 1, false, true},
                                           Scenario{"events48k", 48000, 256, true, true},
                                           Scenario{"events192k_8192", 192000, 8192, true, true},
                                           Scenario{"events8k_odd", 8000, 17, true, false}));

// The watch sees the module: activation allocates the delay rings.
TEST(ClapAudioThreadWatch, SeesTheModulesOwnAllocations) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    realtime::resetCounts();
    realtime::watchThisThread(true);
    const bool active = plugin->activate(48000, 1, 512);
    realtime::watchThisThread(false);
    ASSERT_TRUE(active);
    EXPECT_GE(realtime::counts().allocations, 1);
}

}  // namespace
