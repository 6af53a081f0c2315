// The module's output agrees with an independent model of the same arithmetic on every sample, for
// several settings and host block sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/dsp/DspTestSupport.h"
#include "tests/dsp/ShifterModel.h"

namespace {

using dsptest::Setting;
using dsptest::Stereo;

// A parameter change made between host blocks, at the first block boundary at or after `frame`.
struct Change {
    size_t frame;
    int32_t index;
    float value;
};

struct Case {
    const char* name;
    Setting setting;
    std::vector<Change> changes;
    bool tempoValid;
    double tempo;
};

// FREQ values whose (2x - 1) has few significant bits, so that its cube is exact in double whatever
// the order of the multiplications.
constexpr float kUp78 = 0.625f;       // (0.25)^3 * 5000 = 78.125 Hz
constexpr float kDown625 = 0.25f;     // (-0.5)^3 * 5000 = -625 Hz
// 2x - 1 is 35/128, whose cube takes 16 significant bits; the shift is about 102.2 Hz.
constexpr float kUpSmall = 0.63671875f;

// Changes must stand in rising frame order, because the loop below stops at the first one not yet
// due.
const Case kCases[] = {
    {"PlainShift", {{kFreq, kUp78}, {kMix, 1.0f}}, {}, false, 120.0},
    {"DownHalfMixInvertLowRange",
     {{kFreq, kDown625}, {kMix, 0.5f}, {kRInvert, 1.0f}, {kRange, 1.0f}},
     {{9000, kRange, 0.0f}, {15000, kRInvert, 0.0f}},
     false,
     120.0},
    {"NotchesWithChanges",
     {{kFreq, kUpSmall}, {kMix, 0.75f}, {kNotches, 0.5f}},
     {{6000, kNotches, 1.0f}, {6100, kNotches, 0.1f}, {14000, kNotches, 0.0f}, {19000, kNotches, 0.25f}},
     false,
     120.0},
    {"FeedbackWithTempoDelays",
     {{kFreq, kDown625}, {kMix, 1.0f}, {kFeedback, 0.9f}, {kDelayMix, 0.6f}, {kDelayCrossfade, 0.3f},
      {kDelayTimeL, 0.0f}, {kDelayTimeR, 2.0f / 23.0f}},
     {{8000, kDelayTimeL, 1.0f / 23.0f}, {8050, kDelayTimeR, 4.0f / 23.0f}, {16000, kFeedback, 0.0f}},
     true,
     140.0},
    {"LockInvertNotchesFeedbackNoTempo",
     {{kFreq, kUp78}, {kMix, 0.9f}, {kNotches, 0.125f}, {kFeedback, 1.0f}, {kDelayMix, 1.0f},
      {kDelayCrossfade, 1.0f}, {kLrLock, 1.0f}, {kRInvert, 1.0f}},
     {{12000, kLrLock, 0.0f}, {12000, kFreq, kDown625}},
     false,
     120.0},
};

struct Params {
    const Case* c;
    int32_t blockSize;
};

class BitExact : public testing::TestWithParam<Params> {};

// Feeds the same input, settings and changes to both sides in equal host blocks. Equal blocks
// matter because ramps advance per sub-block, so cutting the two sides differently would give
// different samples even with matching arithmetic.
TEST_P(BitExact, ModuleMatchesModelOnEverySample) {
    const Case& c = *GetParam().c;
    const int32_t blockSize = GetParam().blockSize;
    constexpr size_t kFrames = 24000;
    const Stereo in = dsptest::mixedSignal(kFrames);

    auto fx = dsptest::startedInstance(c.setting, 44100.0f, blockSize);
    ASSERT_TRUE(fx);
    // Set before the first process call, whose first control update already takes the delay
    // lengths from the tempo.
    fx->transport().tempoValid = c.tempoValid;
    fx->transport().tempo = c.tempo;

    model::Shifter m(44100.0f);
    m.set(kLfo1Amount, 0.0f);
    m.set(kLfo2Amount, 0.0f);
    for (const auto& [index, value] : c.setting) m.set(index, value);
    m.resume();
    const model::TimeInfo time{c.tempoValid, c.tempo};

    Stereo got(kFrames), want(kFrames);
    size_t nextChange = 0;
    for (size_t done = 0; done < kFrames;) {
        // A change waits for a block boundary: with 4096-frame blocks those at 6000 and 6100 both
        // land at 8192, where the later one wins, while one-frame blocks apply them at 6000 and
        // 6100.
        while (nextChange < c.changes.size() && c.changes[nextChange].frame <= done) {
            fx->setParameter(c.changes[nextChange].index, c.changes[nextChange].value);
            m.set(c.changes[nextChange].index, c.changes[nextChange].value);
            ++nextChange;
        }
        // The last block may be short: 4096-frame blocks leave 3520 frames after five.
        const int32_t n = static_cast<int32_t>(std::min<size_t>(blockSize, kFrames - done));
        float* inputs[2] = {const_cast<float*>(in.left.data() + done), const_cast<float*>(in.right.data() + done)};
        float* outputs[2] = {got.left.data() + done, got.right.data() + done};
        fx->process(inputs, outputs, n);
        m.process(in.left.data() + done, in.right.data() + done, want.left.data() + done, want.right.data() + done,
                  n, time);
        done += static_cast<size_t>(n);
    }

    size_t differing = 0, first = kFrames;
    for (size_t i = 0; i < kFrames; ++i) {
        // Comparing bytes tells +0 from -0 and accepts a NaN against the same bit pattern, neither
        // of which == does.
        const bool same = std::memcmp(&got.left[i], &want.left[i], sizeof(float)) == 0 &&
                          std::memcmp(&got.right[i], &want.right[i], sizeof(float)) == 0;
        if (!same) {
            ++differing;
            if (first == kFrames) first = i;
        }
    }
    // The message is built only on failure, when first is a real index; on success it is still
    // kFrames, one past the end.
    EXPECT_EQ(differing, 0u) << "first difference at frame " << first << ": module " << got.left[first] << " "
                             << got.right[first] << ", model " << want.left[first] << " " << want.right[first];

    // The run must have done something: the wet signal differs from the input.
    double moved = 0.0;
    for (size_t i = 0; i < kFrames; ++i) moved += std::fabs(got.left[i] - in.left[i]);
    // Without this, two sides that both just passed the input through would agree and succeed.
    EXPECT_GT(moved, 1.0);
}

std::vector<Params> allParams() {
    std::vector<Params> all;
    // Five cases by six block sizes. 1 and 7 make nothing but short sub-blocks, 16 fits exactly,
    // 40 and 100 end in a short one, and 4096 spans a whole control period of 256 sub-blocks.
    for (const Case& c : kCases)
        for (int32_t b : {1, 7, 16, 40, 100, 4096}) all.push_back({&c, b});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Settings, BitExact, testing::ValuesIn(allParams()), [](const auto& info) {
    return std::string(info.param.c->name) + "_Block" + std::to_string(info.param.blockSize);
});

}  // namespace
