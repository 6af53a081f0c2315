// Whether the output can ring on after the input stops (what a host's tail query asks): only the
// feedback loop carries the delays to the output, and its gain is ramped, so it rings while
// FEEDBACK is set or while the engine's gain is still ramping down from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "params/ParamIndex.h"
#include "tests/core/CoreRender.h"

using namespace core_test;

namespace {

struct RingCase {
    const char* name;
    int32_t program;  // -1: the fresh values of a new instance
    float feedback;   // NaN: left as the program has it
    float delayMix;
    bool rings;
};

const float kKeep = std::numeric_limits<float>::quiet_NaN();

const RingCase kCases[] = {
    {"fresh instance", -1, kKeep, kKeep, false},
    {"factory program 0", 0, kKeep, kKeep, true},
    {"feedback 0 with delays mixed in", 0, 0.0f, 1.0f, false},
    {"feedback 0 without delays", 0, 0.0f, 0.0f, false},
    {"the least feedback", -1, 1.0f / 1024.0f, 0.0f, true},
    {"feedback with the delays out of the mix", -1, 0.5f, 0.0f, true},
    {"a host's negative feedback", -1, -0.5f, 0.0f, true},
};

}  // namespace

class RingsOn : public testing::TestWithParam<RingCase> {};

// Asked before any audio and again after a block: the settings alone decide while the engine's
// gain has not moved from them.
TEST_P(RingsOn, FollowsFeedback) {
    const RingCase& c = GetParam();
    auto core = std::make_unique<KeltoCore>();
    if (c.program >= 0) core->selectProgram(c.program);
    if (!std::isnan(c.feedback)) core->setParameter(kFeedback, c.feedback);
    if (!std::isnan(c.delayMix)) core->setParameter(kDelayMix, c.delayMix);
    EXPECT_EQ(core->ringsOn(), c.rings);
    core->switchOn();
    const Stereo in = testSignal(64);
    SteadyHost host;
    Stereo out;
    render(*core, host, in, out, 64);
    EXPECT_EQ(core->ringsOn(), c.rings);
}

INSTANTIATE_TEST_SUITE_P(Settings, RingsOn, testing::ValuesIn(kCases), RowName());

namespace {

// The sum of squares of a stretch of output.
double energy(const Stereo& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    return sum;
}

}  // namespace

// FEEDBACK turned to 0 while an echo circulates: the engine ramps its gain down over a control
// period, and while it does the echo is still heard after the input has stopped, so the output
// still rings. Once the ramp has ended it no longer does.
TEST(RingsOnRamp, StaysOnWhileTheGainRampsDown) {
    auto core = startedCore(0);  // FEEDBACK 0.8, the delays in the loop
    SteadyHost host;
    constexpr size_t kStop = 320 * 64;  // a block's start
    const Stereo in = testSignal(kStop + 20000, 44100.0, kStop);
    Stereo out;
    bool ringingWhileRamping = true;
    render(*core, host, in, out, 64, [&](size_t frame) {
        if (frame == kStop) core->setParameter(kFeedback, 0.0f);
        if (frame > kStop && frame < kStop + 2000) ringingWhileRamping = ringingWhileRamping && core->ringsOn();
    });
    EXPECT_TRUE(ringingWhileRamping);
    EXPECT_GT(energy(out, kStop + 1000, kStop + 2000), 1e-6);  // what rang on was heard
    EXPECT_FALSE(core->ringsOn());  // 20000 frames are more than two control periods
}

// A FEEDBACK the engine does not take up (NaN from a host) leaves the gain where the engine holds
// it: ringing when it held a gain, silent when it held none.
TEST(RingsOnRamp, ANotANumberFeedbackCountsAsTheHeldGain) {
    for (const int32_t program : {0, -1}) {
        auto core = std::make_unique<KeltoCore>();
        if (program >= 0) core->selectProgram(program);
        core->switchOn();
        SteadyHost host;
        const Stereo in = testSignal(20000);
        Stereo out;
        render(*core, host, in, out, 512);
        core->setParameter(kFeedback, std::numeric_limits<float>::quiet_NaN());
        render(*core, host, in, out, 512);
        EXPECT_EQ(core->ringsOn(), program >= 0) << program;
    }
}

// The ramp starts afresh at switchOn: an instance switched off mid-ramp and on again with
// FEEDBACK 0 does not ring.
TEST(RingsOnRamp, SwitchOnStartsTheRampFromZero) {
    auto core = startedCore(0);
    SteadyHost host;
    const Stereo in = testSignal(8192);
    Stereo out;
    render(*core, host, in, out, 256);
    core->setParameter(kFeedback, 0.0f);
    const Stereo shortIn = testSignal(1024);
    render(*core, host, shortIn, out, 256);
    ASSERT_TRUE(core->ringsOn());  // mid-ramp
    core->switchOff();
    core->switchOn();
    EXPECT_FALSE(core->ringsOn());
}
