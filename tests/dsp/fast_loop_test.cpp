// Every kernel of the fast loop (SSE2, AVX2, AVX-512, as far as the processor has them) agrees with
// the plain reference loop bit for bit, for every form it takes (zero feedback with the network off
// or on, feedback), the changes between forms inside a host block (FEEDBACK ramping from and to 0,
// notch fades that end inside a sub-block, suspend and resume) with fades of lengths, lock and LFOs,
// R-INVERT at rest and ramping, every host block size, and every arithmetic mode a host may set.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "dsp/Engine.h"
#include "params/ParamDerivation.h"

namespace {

void steadyTransport(void* context, HostTransport& transport) {
    transport.tempo = 97.0;
    transport.quarters = *static_cast<double*>(context);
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

// A parameter change, or a suspend (index kSuspend) followed by a resume, applied to both engines
// before the host block that starts at or after `frame`.
struct Event {
    size_t frame;
    int32_t index;
    float value;
};
constexpr int32_t kSuspend = -1;

// The forms a run must pass through: a case that is meant to cross between forms fails when its
// ramp or fade never gets there, instead of passing on one form alone.
enum Forms : unsigned { kFeedbackForm = 1, kZeroFeedbackOff = 2, kZeroFeedbackNotches = 4 };

struct Case {
    const char* name;
    Setting setting;
    std::vector<Event> events;
    unsigned forms;
};

const Case kCases[] = {
    {"ZeroFeedbackNetworkOff", {{kFreq, 0.7f}, {kMix, 1.0f}}, {{10000, kFreq, 0.2f}, {10000, kRInvert, 1.0f}},
     kZeroFeedbackOff},
    // Fades from off to 12 taps, from 12 to 32 and back to off, each ending inside a sub-block.
    {"ZeroFeedbackNotchFades",
     {{kFreq, 0.3f}, {kMix, 0.8f}, {kNotches, 0.4f}},
     {{9000, kNotches, 1.0f}, {16000, kNotches, 0.0f}, {24000, kNotches, 0.7f}},
     kZeroFeedbackOff | kZeroFeedbackNotches},
    {"ZeroFeedbackNotchesLfos",
     {{kFreq, 0.55f}, {kMix, 0.9f}, {kNotches, 0.6f}, {kLfo1Amount, 0.6f}, {kLfo1Wave, 0.3f}, {kLfo2Amount, 0.8f},
      {kLfo2Wave, 0.7f}, {kLfo2Bank, 0.5f}},
     {{8000, kLfo1Wave, 0.9f}, {8000, kLrLock, 1.0f}, {17000, kLfo2Bank, 1.0f}, {17000, kLrLock, 0.0f}},
     kZeroFeedbackNotches},
    // FEEDBACK from 0 up and back down to 0, with the network off and on.
    {"FeedbackRampsFromAndToZero",
     {{kFreq, 0.65f}, {kMix, 1.0f}, {kDelayMix, 0.6f}, {kDelayCrossfade, 0.4f}, {kDelayTimeL, 0.1f},
      {kDelayTimeR, 0.2f}},
     {{4000, kFeedback, 0.8f}, {9000, kFeedback, 0.0f}, {15000, kNotches, 0.5f}, {19000, kFeedback, 0.6f},
      {23000, kFeedback, 0.0f}},
     kFeedbackForm | kZeroFeedbackOff | kZeroFeedbackNotches},
    {"FeedbackAndDelays",
     {{kFreq, 0.65f}, {kMix, 1.0f}, {kFeedback, 0.8f}, {kDelayMix, 0.6f}, {kDelayCrossfade, 0.4f},
      {kDelayTimeL, 0.1f}, {kDelayTimeR, 0.2f}},
     {{10000, kDelayTimeL, 0.05f}, {10000, kFeedback, 0.0f}},
     kFeedbackForm},
    {"EverythingWithLfos",
     {{kFreq, 0.55f}, {kMix, 0.9f}, {kNotches, 1.0f}, {kFeedback, 1.0f}, {kDelayMix, 1.0f}, {kDelayCrossfade, 1.0f},
      {kLfo1Amount, 0.6f}, {kLfo1Wave, 0.3f}, {kLfo2Amount, 0.8f}, {kLfo2Wave, 0.7f}, {kLfo2Bank, 0.5f}},
     {{10000, kLrLock, 1.0f}, {10000, kNotches, 0.2f}, {10000, kRange, 1.0f}},
     kFeedbackForm},
    // A suspend and resume in the middle of each form.
    {"SuspendResume",
     {{kFreq, 0.6f}, {kMix, 1.0f}, {kNotches, 0.3f}, {kDelayTimeL, 0.1f}},
     {{7000, kSuspend, 0.0f}, {12000, kFeedback, 0.5f}, {18000, kSuspend, 0.0f}, {24000, kNotches, 0.0f},
      {24000, kFeedback, 0.0f}},
     kFeedbackForm | kZeroFeedbackNotches},
    // R-INVERT on from the start, off and on again: its ramps between -1 and +1 and both rests.
    {"FeedbackRInvert",
     {{kFreq, 0.62f}, {kMix, 1.0f}, {kRInvert, 1.0f}, {kFeedback, 0.9f}, {kDelayMix, 0.7f}, {kDelayTimeL, 0.05f}},
     {{11000, kRInvert, 0.0f}, {20000, kRInvert, 1.0f}, {20000, kNotches, 0.4f}},
     kFeedbackForm},
    // Both LFOs on ENV, which follows the first input sample of each sub-block: with the output
    // written in place, that sample must still be the input when its sub-block is planned.
    {"FeedbackEnvelopeLfos",
     {{kFreq, 0.5f}, {kMix, 1.0f}, {kFeedback, 0.85f}, {kDelayMix, 0.4f}, {kLfo1Wave, 1.0f}, {kLfo1Amount, 0.8f},
      {kLfo2Wave, 1.0f}, {kLfo2Amount, 0.9f}},
     {{15000, kFeedback, 0.0f}},
     kFeedbackForm | kZeroFeedbackOff},
    {"RunawayFeedback", {{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, 50.0f}, {kNotches, 0.3f}}, {{10000, kFeedback, 0.5f}},
     kFeedbackForm},
    {"RunawayThenNoFeedback", {{kFreq, 0.6f}, {kMix, 1.0f}, {kFeedback, 1.0e4f}}, {{10000, kFeedback, 0.0f}},
     kFeedbackForm},
};

struct Params {
    const Case* c;
    int32_t block;
    int32_t kernel;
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

// The form a host block of one sub-block took, from the state after it (the ramps are stepped
// before the frames) and whether the network ran before it: a network that was on before or is on
// after was on at the sub-block's start, since a fade lasts hundreds of frames.
unsigned formOf(const EngineState& e, bool networkBefore) {
    if (e.feedbackSmoothed != 0.0 || !e.loopInRange) return kFeedbackForm;
    return networkBefore || e.notchActive != 0 || e.notchPrevious != 0 ? kZeroFeedbackNotches : kZeroFeedbackOff;
}

// Runs a case through a kernel and the reference loop side by side, comparing state and output;
// inPlace: the kernel writes its output over its input, as hosts may have it do.
void expectSameAsReference(const Case& c, int32_t block, int32_t kernel, bool inPlace = false) {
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
    // Inputs that enter as 0 (not a number, infinities) and the smallest ones, at every position
    // of a four-frame group in turn, in one channel or both.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                         -0.0f, -std::numeric_limits<float>::quiet_NaN()};
    for (size_t j = 0; j < 60; ++j) {
        const size_t at = 301 + j * 487 + j % 4;
        (j % 3 == 1 ? inR : inL)[at] = odd[j % std::size(odd)];
        if (j % 3 == 2) inR[at] = odd[(j + 1) % std::size(odd)];
    }
    std::vector<float> fL(kFrames), fR(kFrames), rL(kFrames), rR(kFrames);
    size_t next = 0;
    unsigned seen = 0;
    for (size_t done = 0; done < kFrames;) {
        for (; next < c.events.size() && c.events[next].frame <= done; ++next)
            for (Engine* e : {&fast, &reference}) {
                if (c.events[next].index == kSuspend) {
                    engineSuspend(e->state, e->lfo);
                    ASSERT_TRUE(engineResume(e->state, 44100.0f, e->params, e->lfo));
                } else {
                    e->set(c.events[next].index, c.events[next].value);
                }
            }
        const bool networkBefore = fast.state.notchActive != 0 || fast.state.notchPrevious != 0;
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), kFrames - done));
        const float* inF[2] = {&inL[done], &inR[done]};
        float* outF[2] = {&fL[done], &fR[done]};
        float* outR[2] = {&rL[done], &rR[done]};
        if (inPlace) {
            std::copy_n(&inL[done], n, outF[0]);
            std::copy_n(&inR[done], n, outF[1]);
            inF[0] = outF[0];
            inF[1] = outF[1];
        }
        engineProcessWithKernel(kernel, fast.state, fast.links, inF, outF, n);
        inF[0] = &inL[done];
        inF[1] = &inR[done];
        engineProcessReference(reference.state, reference.links, inF, outR, n);
        seen |= formOf(fast.state, networkBefore);
        fast.ppq = reference.ppq = fast.ppq + n / 27000.0;
        // The double-precision state too: a difference in it may round away in the float output.
        ASSERT_TRUE(sameState(fast.state, reference.state)) << "state after frame " << done + n;
        done += static_cast<size_t>(n);
    }
    for (size_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(same(fL[i], rL[i])) << "left, frame " << i << ": " << fL[i] << " vs " << rL[i];
        ASSERT_TRUE(same(fR[i], rR[i])) << "right, frame " << i << ": " << fR[i] << " vs " << rR[i];
    }
    if (block <= 16) {
        EXPECT_EQ(seen & c.forms, c.forms) << "forms seen: " << seen;
    }
}

TEST_P(FastLoop, MatchesTheReferenceLoop) {
    const int32_t kernel = GetParam().kernel;
    if (!engineFastKernelSupported(kernel)) GTEST_SKIP() << "the processor lacks " << engineFastKernelName(kernel);
    expectSameAsReference(*GetParam().c, GetParam().block, kernel);
}

TEST_P(FastLoop, MatchesTheReferenceLoopInPlace) {
    const int32_t kernel = GetParam().kernel;
    if (!engineFastKernelSupported(kernel)) GTEST_SKIP() << "the processor lacks " << engineFastKernelName(kernel);
    expectSameAsReference(*GetParam().c, GetParam().block, kernel, true);
}

std::vector<Params> allParams() {
    std::vector<Params> all;
    for (const Case& c : kCases)
        for (int32_t b : {1, 7, 16, 100, 4096})
            for (int32_t k = 0; k < engineFastKernelCount(); ++k) all.push_back({&c, b, k});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Forms, FastLoop, testing::ValuesIn(allParams()), [](const auto& info) {
    return std::string(info.param.c->name) + "_Block" + std::to_string(info.param.block) + "_" +
           engineFastKernelName(info.param.kernel);
});

// The arithmetic modes a host may leave on its audio thread: the kernels agree with the reference
// loop in each of them too, the reference running in the same mode.
struct ArithmeticMode {
    const char* name;
    unsigned bits;  // MXCSR rounding and denormal bits
};
constexpr ArithmeticMode kModes[] = {
    {"RoundUp", 0x4000u}, {"RoundDown", 0x2000u}, {"RoundTowardZero", 0x6000u},
    {"FlushToZero", 0x8000u}, {"DenormalsAreZero", 0x0040u}, {"FlushAndDenormalsAreZero", 0x8040u},
};

// Sets the mode for one scope of the test's thread and restores the one before.
class ScopedMxcsr {
public:
    explicit ScopedMxcsr(unsigned bits) : saved_(_mm_getcsr()) { _mm_setcsr((saved_ & ~0xE040u) | bits); }
    ~ScopedMxcsr() { _mm_setcsr(saved_); }
    ScopedMxcsr(const ScopedMxcsr&) = delete;
    ScopedMxcsr& operator=(const ScopedMxcsr&) = delete;

private:
    unsigned saved_;
};

struct ModeParams {
    const ArithmeticMode* mode;
    const Case* c;
    int32_t kernel;
};

class FastLoopMode : public testing::TestWithParam<ModeParams> {};

TEST_P(FastLoopMode, MatchesTheReferenceLoop) {
    const int32_t kernel = GetParam().kernel;
    if (!engineFastKernelSupported(kernel)) GTEST_SKIP() << "the processor lacks " << engineFastKernelName(kernel);
    const ScopedMxcsr mode(GetParam().mode->bits);
    expectSameAsReference(*GetParam().c, 100, kernel);
}

std::vector<ModeParams> modeParams() {
    std::vector<ModeParams> all;
    for (const ArithmeticMode& m : kModes)
        for (const Case& c : kCases)
            for (int32_t k = 0; k < engineFastKernelCount(); ++k) all.push_back({&m, &c, k});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Modes, FastLoopMode, testing::ValuesIn(modeParams()), [](const auto& info) {
    return std::string(info.param.mode->name) + "_" + info.param.c->name + "_" + engineFastKernelName(info.param.kernel);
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
