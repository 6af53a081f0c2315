// The fast loop agrees with the plain reference loop bit for bit, for every form it takes (zero
// feedback with the network off or on, feedback, fades of taps and lengths, lock, LFOs) and every
// host block size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/Engine.h"
#include "params/ParamDerivation.h"

namespace {

void steadyTransport(void* context, TransportInfo& info) {
    info.flags = kTransportTempoValid | kTransportPpqPosValid;
    info.tempo = 97.0;
    info.ppqPos = *static_cast<double*>(context);
}

struct Engine {
    TrigTables tables;
    EngineState state;
    ParamState params;
    LfoState lfo[2];
    Rand15 random{4242};
    double ppq = 0.0;
    EngineLinks links{&tables, &params, lfo, &random, &steadyTransport, &ppq};

    Engine() { buildTrigTables(tables); }
    void set(int32_t index, float value) {
        setParameterValue(params, lfo, state.phaseFactor.load(), nullptr, index, value);
    }
};

using Setting = std::vector<std::pair<int32_t, float>>;

struct Case {
    const char* name;
    Setting setting;
    Setting later;  // applied after a third of the run
};

const Case kCases[] = {
    {"ZeroFeedbackNetworkOff", {{kFreq, 0.7f}, {kMix, 1.0f}}, {{kFreq, 0.2f}, {kRInvert, 1.0f}}},
    {"ZeroFeedbackNetworkOn", {{kFreq, 0.3f}, {kMix, 0.8f}, {kNotches, 0.4f}}, {{kNotches, 0.0f}}},
    {"FeedbackAndDelays",
     {{kFreq, 0.65f}, {kMix, 1.0f}, {kFeedback, 0.8f}, {kDelayMix, 0.6f}, {kDelayCrossfade, 0.4f},
      {kDelayTimeL, 0.1f}, {kDelayTimeR, 0.2f}},
     {{kDelayTimeL, 0.05f}, {kFeedback, 0.0f}}},
    {"EverythingWithLfos",
     {{kFreq, 0.55f}, {kMix, 0.9f}, {kNotches, 1.0f}, {kFeedback, 1.0f}, {kDelayMix, 1.0f}, {kDelayCrossfade, 1.0f},
      {kLfo1Amount, 0.6f}, {kLfo1Wave, 0.3f}, {kLfo2Amount, 0.8f}, {kLfo2Wave, 0.7f}, {kLfo2Bank, 0.5f}},
     {{kLrLock, 1.0f}, {kNotches, 0.2f}, {kRange, 1.0f}}},
    {"RunawayFeedback", {{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, 50.0f}, {kNotches, 0.3f}}, {{kFeedback, 0.5f}}},
    {"RunawayThenNoFeedback", {{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, 1.0e4f}}, {{kFeedback, 0.0f}}},
};

struct Params {
    const Case* c;
    int32_t block;
};

class FastLoop : public testing::TestWithParam<Params> {};

// Equal bits, or both not a number (a NaN's payload depends on operand order, which is free).
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

bool sameDoubles(const void* a, const void* b, size_t bytes) {
    const double* x = static_cast<const double*>(a);
    const double* y = static_cast<const double*>(b);
    for (size_t i = 0; i < bytes / sizeof(double); ++i)
        if (std::memcmp(&x[i], &y[i], sizeof(double)) != 0 && !(std::isnan(x[i]) && std::isnan(y[i]))) return false;
    return true;
}

bool sameState(const EngineState& a, const EngineState& b) {
    return sameDoubles(a.shifted, b.shifted, sizeof a.shifted) && sameDoubles(a.delayOut, b.delayOut, sizeof a.delayOut) &&
           sameDoubles(a.hilbertState, b.hilbertState, sizeof a.hilbertState) &&
           sameDoubles(a.notchState, b.notchState, sizeof a.notchState) && a.oscPhase[0] == b.oscPhase[0] &&
           a.oscPhase[1] == b.oscPhase[1] && a.writeIndex == b.writeIndex && a.notchPrevious == b.notchPrevious &&
           a.notchFade == b.notchFade && a.delayLength[0] == b.delayLength[0] && a.delayLength[1] == b.delayLength[1] &&
           a.delayFade[0] == b.delayFade[0] && a.delayFade[1] == b.delayFade[1];
}

TEST_P(FastLoop, MatchesTheReferenceLoop) {
    const Case& c = *GetParam().c;
    const int32_t block = GetParam().block;
    Engine fast, reference;
    for (Engine* e : {&fast, &reference}) {
        for (const auto& [index, value] : c.setting) e->set(index, value);
        ASSERT_TRUE(engineResume(e->state, 44100.0f, e->params, e->lfo));
    }
    constexpr size_t kFrames = 30000;
    std::vector<float> inL(kFrames), inR(kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
        inL[i] = static_cast<float>(0.5 * std::sin(0.031 * i) + ((i / 5000) % 2 ? 0.0 : 0.2 * std::sin(0.37 * i)));
        inR[i] = static_cast<float>(0.4 * std::sin(0.017 * i + 1.0));
    }
    std::vector<float> fL(kFrames), fR(kFrames), rL(kFrames), rR(kFrames);
    for (size_t done = 0; done < kFrames;) {
        if (done >= kFrames / 3 && done < kFrames / 3 + static_cast<size_t>(block))
            for (Engine* e : {&fast, &reference})
                for (const auto& [index, value] : c.later) e->set(index, value);
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), kFrames - done));
        const float* inF[2] = {&inL[done], &inR[done]};
        float* outF[2] = {&fL[done], &fR[done]};
        float* outR[2] = {&rL[done], &rR[done]};
        engineProcess(fast.state, fast.links, inF, outF, n);
        engineProcessReference(reference.state, reference.links, inF, outR, n);
        fast.ppq = reference.ppq = fast.ppq + n / 27000.0;
        // The double-precision state too: a difference in it may round away in the float output.
        ASSERT_TRUE(sameState(fast.state, reference.state)) << "state after frame " << done + n;
        done += static_cast<size_t>(n);
    }
    for (size_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(same(fL[i], rL[i])) << "left, frame " << i << ": " << fL[i] << " vs " << rL[i];
        ASSERT_TRUE(same(fR[i], rR[i])) << "right, frame " << i << ": " << fR[i] << " vs " << rR[i];
    }
}

std::vector<Params> allParams() {
    std::vector<Params> all;
    for (const Case& c : kCases)
        for (int32_t b : {1, 7, 16, 100, 4096}) all.push_back({&c, b});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Forms, FastLoop, testing::ValuesIn(allParams()), [](const auto& info) {
    return std::string(info.param.c->name) + "_Block" + std::to_string(info.param.block);
});

// The zero-feedback forms are allowed only while the loop has run in range: FEEDBACK up to 1 keeps
// it so, a stronger loop ends it until the state is cleared.
TEST(LoopRange, FollowsTheFeedbackGain) {
    Engine e;
    e.set(kFeedback, 1.0f);
    ASSERT_TRUE(engineResume(e.state, 44100.0f, e.params, e.lfo));
    std::vector<float> in(20000, 0.25f), out(20000);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    engineProcess(e.state, e.links, inputs, outputs, 20000);
    EXPECT_NEAR(e.state.feedbackSmoothed, 0.7, 1e-12);
    EXPECT_TRUE(e.state.loopInRange);

    e.set(kFeedback, 1.5f);
    engineProcess(e.state, e.links, inputs, outputs, 20000);
    EXPECT_FALSE(e.state.loopInRange);
    e.set(kFeedback, 0.0f);
    engineProcess(e.state, e.links, inputs, outputs, 20000);
    EXPECT_FALSE(e.state.loopInRange);

    ASSERT_TRUE(engineResume(e.state, 44100.0f, e.params, e.lfo));
    EXPECT_TRUE(e.state.loopInRange);
}

}  // namespace
