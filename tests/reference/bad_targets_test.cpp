// A ramped control that the host sets to NaN or an infinity: the engine holds that ramp where it
// stands, and the next finite value is taken up as usual, instead of the output turning NaN for good.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/support/ModuleFixture.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr size_t kLeg = 8192;  // two control periods at 512-frame blocks

struct BadTarget {
    int32_t index;
    float rest;  // where the control stands before; its ramp reaches this value exactly
    float bad;
    float good;  // taken up after the bad value
};

std::ostream& operator<<(std::ostream& os, const BadTarget& b) { return os << b.index << " = " << b.bad; }

// A wet output with feedback through tempo-timed delays, so that every ramped control shows.
std::unique_ptr<host::HostedEffect> started(const BadTarget& t) {
    auto fx = testing_support::newInstance();
    if (!fx) return fx;
    fx->transport().tempoValid = true;
    fx->transport().ppqValid = true;
    fx->start(44100.0f, kBlock);
    fx->setParameter(kFreq, 0.5f);
    fx->setParameter(kMix, 1.0f);
    fx->setParameter(kFeedback, 0.5f);
    fx->setParameter(kDelayMix, 0.5f);
    fx->setParameter(kDelayCrossfade, 0.0f);
    fx->setParameter(kDelayTimeL, 1.0f / 23.0f);
    fx->setParameter(t.index, t.rest);
    return fx;
}

std::vector<float> input(size_t frames, double hz) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * hz * i / 44100.0));
    return s;
}

void run(host::HostedEffect& fx, const std::vector<float>& l, const std::vector<float>& r, std::vector<float>& ol,
         std::vector<float>& orr) {
    ol.assign(l.size(), 0.0f);
    orr.assign(r.size(), 0.0f);
    fx.processBlocks(l.data(), r.data(), ol.data(), orr.data(), l.size(), kBlock);
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class HeldRamp : public ::testing::TestWithParam<BadTarget> {};

// Instance `hit` gets the bad value, `clean` never does; both then get the same finite value. Held
// at its exact resting value, the ramp of `hit` is where that of `clean` is, so every output
// sample agrees; and the finite value afterwards changes the output from that of `still`, which
// stays at rest.
TEST_P(HeldRamp, BadValueIsNotTakenUpAndTheNextFiniteOneIs) {
    const BadTarget& t = GetParam();
    auto hit = started(t);
    auto clean = started(t);
    auto still = started(t);
    ASSERT_TRUE(hit && clean && still);
    const std::vector<float> l = input(kLeg, 440.0), r = input(kLeg, 1250.0);
    std::vector<float> hl, hr, cl, cr, sl, sr;

    for (int leg = 0; leg < 2; ++leg) {
        if (leg == 1) hit->setParameter(t.index, t.bad);
        run(*hit, l, r, hl, hr);
        run(*clean, l, r, cl, cr);
        run(*still, l, r, sl, sr);
    }
    for (size_t i = 0; i < kLeg; ++i) {
        ASSERT_TRUE(std::isfinite(hl[i]) && std::isfinite(hr[i])) << "frame " << i;
    }
    EXPECT_TRUE(sameBits(hl, cl) && sameBits(hr, cr)) << "the bad value moved the output";
    if (t.index == kMix) {
        EXPECT_TRUE(sameBits(hl, l) && sameBits(hr, r)) << "a dry output stays dry";
    }

    hit->setParameter(t.index, t.good);
    clean->setParameter(t.index, t.good);
    run(*hit, l, r, hl, hr);
    run(*clean, l, r, cl, cr);
    run(*still, l, r, sl, sr);
    EXPECT_TRUE(sameBits(hl, cl) && sameBits(hr, cr)) << "the finite value after the bad one differs";
    EXPECT_FALSE(sameBits(hl, sl) && sameBits(hr, sr)) << "the finite value after the bad one was not taken up";
    for (size_t i = 0; i < kLeg; ++i) {
        ASSERT_TRUE(std::isfinite(hl[i]) && std::isfinite(hr[i])) << "frame " << i;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Resting values the ramps reach exactly: 0 (nothing to do) and MIX 0 (a dry output).
std::vector<BadTarget> cases() {
    std::vector<BadTarget> list;
    for (float bad : {kNaN, -kNaN, kInf, -kInf}) {
        list.push_back({kMix, 0.0f, bad, 0.7f});
        list.push_back({kFeedback, 0.0f, bad, 0.6f});
        list.push_back({kDelayMix, 0.0f, bad, 0.5f});
        list.push_back({kDelayCrossfade, 0.0f, bad, 0.5f});
        list.push_back({kFreq, 0.5f, bad, 0.8f});
    }
    return list;
}

std::string name(const ::testing::TestParamInfo<BadTarget>& info) {
    const BadTarget& t = info.param;
    const char* what = std::isnan(t.bad) ? (std::signbit(t.bad) ? "minusNaN" : "NaN") : (t.bad > 0 ? "inf" : "minusInf");
    return "param" + std::to_string(t.index) + "_" + what;
}

INSTANTIATE_TEST_SUITE_P(RampedControls, HeldRamp, ::testing::ValuesIn(cases()), name);

}  // namespace
