// The LFO stage inside the effect: how often the engine evaluates it, and SYNC switched off.
#include <gtest/gtest.h>

#include <vector>

#include "vst2/Kelto.h"
#include "tests/mod/SignalSupport.h"
#include "tests/support/CoreProbe.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

struct Effect {
    lfo_signal::PrivateConfig config;
    Kelto fx{nullptr};  // no host: no time information

    Effect() {
        fx.setSampleRate(44100.0f);
        fx.resume();
    }
    void process(int32_t frames) {
        std::vector<float> in(static_cast<size_t>(frames), 0.1f), outL(in.size()), outR(in.size());
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        fx.processReplacing(inputs, outputs, frames);
    }
};

// SQR124 with a phase that steps back every sub-block re-seeds, and so draws once, at every
// evaluation: the draws count the evaluations. A 100-frame block is 6 x 16 + 4 frames.
TEST(LfoInEffect, AHundredFrameBlockEvaluatesEachLfoSevenTimes) {
    Effect e;
    for (int32_t base : {kLfo1Rate, kLfo2Rate}) {
        e.fx.setParameter(base + (kLfo1Sync - kLfo1Rate), 0.0f);
        e.fx.setParameter(base + (kLfo1Bank - kLfo1Rate), 0.5f);
        e.fx.setParameter(base + (kLfo1Wave - kLfo1Rate), 15.0f / 31.0f);
    }
    ASSERT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].wave.load(), 47);
    ASSERT_EQ(KeltoCoreProbe::lfo(e.fx.core())[1].wave.load(), 47);
    KeltoCoreProbe::lfo(e.fx.core())[0].increment.store(0xFFFFFFFFu, kRelaxed);
    KeltoCoreProbe::lfo(e.fx.core())[1].increment.store(0xFFFFFFFFu, kRelaxed);
    Rand15 reference{KeltoCoreProbe::lfoRandom(e.fx.core()).state};
    e.process(100);
    for (int draw = 0; draw < 14; ++draw) reference.next();
    EXPECT_EQ(KeltoCoreProbe::lfoRandom(e.fx.core()).state, reference.state);
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].phase, 0u - 100u);
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[1].phase, 0u - 100u);
    e.process(40);  // 16 + 16 + 8
    for (int draw = 0; draw < 6; ++draw) reference.next();
    EXPECT_EQ(KeltoCoreProbe::lfoRandom(e.fx.core()).state, reference.state);
}

// The free rate of RATE 0.4 is 0.4^2 * 9.99 + 0.01 = 1.6084 Hz: trunc(1.6084001 * 2^32 / 44100) = 156644.
TEST(LfoInEffect, SyncOffRunsTheFreeRateFromTheNextSubBlock) {
    Effect e;
    e.fx.setParameter(kLfo1Rate, 0.4f);
    e.fx.setParameter(kLfo1Sync, 1.0f);
    KeltoCoreProbe::lfo(e.fx.core())[0].increment.store(48695u, kRelaxed);  // as a tempo of 120 bpm would have left it
    e.process(16);
    const uint32_t before = KeltoCoreProbe::lfo(e.fx.core())[0].phase;
    e.fx.setParameter(kLfo1Sync, 0.0f);
    e.process(16);
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].phase - before, 156644u * 16u);
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].increment.load(), 156644u);
}

TEST(LfoInEffect, SuspendRestartsThePhasesAndResumeKeepsTheFreeRates) {
    Effect e;
    e.fx.setParameter(kLfo1Sync, 0.0f);
    e.fx.setParameter(kLfo1Rate, 0.4f);
    e.process(512);
    EXPECT_NE(KeltoCoreProbe::lfo(e.fx.core())[0].phase, 0u);
    e.fx.suspend();
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].phase, 0u);
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].lastPhase, 0u);
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].output, 0.0f);
    e.fx.setSampleRate(48000.0f);
    e.fx.resume();
    // trunc(1.6084001 * 2^32 / 48000) = 143917
    EXPECT_EQ(KeltoCoreProbe::lfo(e.fx.core())[0].increment.load(), 143917u);
}

}  // namespace
