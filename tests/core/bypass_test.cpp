// Bypass: the engine's output is untouched while bypass is off, the output fades linearly to the
// dry input over 10 ms and back while the engine runs on, at any block size, in place or not.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/core/CoreRender.h"

using namespace core_test;

namespace {

struct BypassCase {
    int32_t block;
    bool inPlace;
    float rate;
    int32_t program;
    int32_t fadeFrames;  // 10 ms at the rate
};

std::string caseName(const testing::TestParamInfo<BypassCase>& info) {
    const BypassCase& c = info.param;
    return "block" + std::to_string(c.block) + (c.inPlace ? "_inPlace" : "_apart") + "_rate" +
           std::to_string(static_cast<int>(c.rate)) + "_program" + std::to_string(c.program);
}

// Where the output of a bypassed render stands against the engine's own output at one frame:
// the fraction of the way from the engine's output to the dry input.
double fadeFraction(float wet, float dry, float out) { return (static_cast<double>(out) - wet) / (dry - wet); }

}  // namespace

class Bypass : public testing::TestWithParam<BypassCase> {};

// Two instances get the same input and host; one is bypassed from the first block at or after
// frame 5000 to the first at or after frame 12000. Before the switch and once the fade back has
// ended its output is the other's bit for bit (so the engine ran on through the bypass); in
// between it fades linearly over exactly fadeFrames frames to the dry input, which it then gives
// bit for bit.
TEST_P(Bypass, FadesToTheDryInputAndBackWhileTheEngineRunsOn) {
    const BypassCase& c = GetParam();
    const Stereo in = testSignal(20000, c.rate);
    auto plain = startedCore(c.program, c.rate);
    auto bypassed = startedCore(c.program, c.rate);
    SteadyHost hostA{c.rate}, hostB{c.rate};
    Stereo wet;
    render(*plain, hostA, in, wet, c.block);

    Stereo out = in;  // in place: the core reads and writes the same buffers
    long onAt = -1, offAt = -1;
    const auto before = [&](size_t frame) {
        if (onAt < 0 && frame >= 5000) {
            bypassed->setBypass(true);
            onAt = static_cast<long>(frame);
        }
        if (offAt < 0 && frame >= 12000) {
            bypassed->setBypass(false);
            offAt = static_cast<long>(frame);
        }
        EXPECT_EQ(bypassed->bypass(), onAt >= 0 && offAt < 0);
    };
    if (c.inPlace) {
        render(*bypassed, hostB, out, out, c.block, before);
    } else {
        Stereo apart;
        render(*bypassed, hostB, in, apart, c.block, before);
        out = apart;
    }
    ASSERT_GE(onAt, 0);
    ASSERT_GE(offAt, onAt + c.fadeFrames);

    const long L = c.fadeFrames;
    for (long i = 0; i < static_cast<long>(in.left.size()); ++i) {
        const float w[2] = {wet.left[i], wet.right[i]};
        const float d[2] = {in.left[i], in.right[i]};
        const float o[2] = {out.left[i], out.right[i]};
        for (int ch = 0; ch < 2; ++ch) {
            if (i < onAt || i >= offAt + L - 1) {
                ASSERT_TRUE(sameBits(o[ch], w[ch])) << "frame " << i << " channel " << ch;
            } else if (i >= onAt + L - 1 && i < offAt) {
                ASSERT_TRUE(sameBits(o[ch], d[ch])) << "frame " << i << " channel " << ch;
            } else if (std::fabs(d[ch] - w[ch]) > 1e-3f) {
                // Frame k of the fade in stands at (k + 1) / L, frame k of the fade out at (L - 1 - k) / L.
                const double expected = i < offAt ? static_cast<double>(i - onAt + 1) / L
                                                  : static_cast<double>(L - 1 - (i - offAt)) / L;
                ASSERT_NEAR(fadeFraction(w[ch], d[ch], o[ch]), expected, 1e-3) << "frame " << i << " channel " << ch;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Bypass,
                         testing::Values(BypassCase{1, false, 44100.0f, 0, 441}, BypassCase{16, true, 44100.0f, 3, 441},
                                         BypassCase{100, false, 44100.0f, 7, 441},
                                         BypassCase{256, true, 44100.0f, 28, 441},
                                         BypassCase{300, false, 48000.0f, 12, 480},
                                         BypassCase{1000, true, 96000.0f, 0, 960},
                                         BypassCase{4096, false, 44100.0f, 21, 441},
                                         BypassCase{4096, true, 22050.0f, 5, 220}),
                         caseName);

// A switch back during the fade turns it round where it stands: the output retraces the ramp and
// is the engine's again after as many frames as the fade had run.
TEST(BypassTurn, ASwitchBackMidFadeRetracesTheRamp) {
    const Stereo in = testSignal(6000);
    auto plain = startedCore(0);
    auto bypassed = startedCore(0);
    SteadyHost hostA, hostB;
    Stereo wet, out;
    render(*plain, hostA, in, wet, 100);
    render(*bypassed, hostB, in, out, 100, [&](size_t frame) {
        if (frame == 1000) bypassed->setBypass(true);
        if (frame == 1200) bypassed->setBypass(false);
    });
    // 200 frames up to 200/441, then down: frame 1200 + j stands at (199 - j) / 441.
    for (size_t i = 1000; i < 1400; ++i) {
        const double expected = i < 1200 ? (i - 999) / 441.0 : (1399.0 - i) / 441.0;
        if (std::fabs(in.left[i] - wet.left[i]) > 1e-3f) {
            ASSERT_NEAR(fadeFraction(wet.left[i], in.left[i], out.left[i]), expected, 1e-3) << i;
        }
    }
    EXPECT_EQ(firstDifferenceFrom(wet, out, 1399), -1);
}

// Bypass switched on before the engine starts needs no fade: the first frame is the dry input.
TEST(BypassStart, SwitchedOnBeforeSwitchOnTheOutputIsDryFromTheFirstFrame) {
    const Stereo in = testSignal(3000);
    auto core = std::make_unique<KeltoCore>();
    core->selectProgram(0);
    core->setBypass(true);
    core->switchOn();
    SteadyHost host;
    Stereo out;
    render(*core, host, in, out, 512);
    EXPECT_EQ(firstDifference(in, out), -1);
}

// A block the engine refuses (no frames, a missing channel) is refused here too: nothing is
// written and the fade does not move.
TEST(BypassStart, BadBlocksWriteNothing) {
    auto core = startedCore(0);
    core->setBypass(true);
    float left[8] = {}, right[8] = {}, sink[8];
    std::fill(std::begin(sink), std::end(sink), 7.0f);
    const float* in[2] = {left, nullptr};
    float* out[2] = {sink, sink};
    core->process(in, out, 8, nullptr, nullptr);
    const float* whole[2] = {left, right};
    core->process(whole, out, 0, nullptr, nullptr);
    core->process(whole, out, -5, nullptr, nullptr);
    for (float v : sink) EXPECT_EQ(v, 7.0f);
}
