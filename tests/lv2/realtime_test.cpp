// The LV2 run on the audio thread: no allocation, system call or lock, whatever the messages and ports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "tests/lv2/DualRender.h"
#include "tests/validator/RealtimeExpect.h"

namespace {

using namespace lv2_test;

struct Scenario {
    const char* name;
    double rate;
    uint32_t block;
    bool messages;  // MIDI, positions, learn and state requests every block
    bool ports;     // control ports changing every block
    bool unconnectedAudio;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }

class Lv2AudioThread : public ::testing::TestWithParam<Scenario> {};

TEST_P(Lv2AudioThread, RunsAllocateNothingAndMakeNoSystemCall) {
    const Scenario& s = GetParam();
    midi_test::ConfigFolder folder;
    bindControllers(folder);
    Instance fx(s.rate);
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.applyPreset(presetUri(8));
    const std::vector<float> in(s.block, 0.25f);
    std::vector<float> outL(s.block), outR(s.block);
    // Past several control updates and the first wrap of the delay ring.
    const long blocks = static_cast<long>(s.rate * 4.5) / s.block + 1;

    realtime::resetCounts();
    for (long b = 0; b < blocks; ++b) {
        if (s.messages) {
            fx.midi(0xB0, static_cast<uint8_t>(b % 2 ? 1 : 74), static_cast<uint8_t>(b % 128));
            fx.position(120.0 + b % 5, 0.5 * b, 1.0f);
            if (b % 50 == 0) fx.stateRequest();
            if (b % 70 == 0) fx.learnMode(b % 140 == 0);
            if (b % 70 == 1) fx.learnAim(static_cast<int32_t>(b % 23), 0.5f);
        }
        if (s.ports) fx.control(static_cast<int32_t>(b % 23)) = static_cast<float>(b % 7) / 6.0f;
        realtime::watchThisThread(true);
        if (s.unconnectedAudio && b % 3 == 0)
            fx.run(nullptr, in.data(), outL.data(), nullptr, s.block);
        else
            fx.run(in.data(), in.data(), outL.data(), outR.data(), s.block);
        realtime::watchThisThread(false);
    }
    realtime::expectNothingCounted();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Lv2AudioThread,
                         ::testing::Values(Scenario{"plain44k", 44100.0, 512, false, false, false},
                                           Scenario{"single_frames", 44100.0, 1, false, false, false},
                                           Scenario{"messages48k", 48000.0, 64, true, false, false},
                                           Scenario{"ports96k", 96000.0, 4096, false, true, false},
                                           Scenario{"everything8k", 8000.0, 17, true, true, true}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
