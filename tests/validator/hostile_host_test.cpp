// Sample rates and transports that no sane host reports, as a damaged session can.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

namespace {
class HostileSampleRate : public ::testing::TestWithParam<float> {};
}  // namespace

// No host should send these, but a damaged session file can: the effect must survive them and
// still give finite output for finite input.
TEST_P(HostileSampleRate, ResumeAndProcessStayDefined) {
    auto fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    fx->setSampleRate(GetParam());
    fx->setBlockSize(256);
    fx->resume();
    fx->transport().tempoValid = true;
    fx->setProgram(4);
    const Stereo in = noise(9000, 3, 0.5f);
    Stereo out(in.frames(), kNaN);
    render(*fx, in, out, blockSizes(in.frames(), {256}));
    EXPECT_TRUE(allFinite(out)) << "rate " << GetParam();
    fx->suspend();
    fx->setSampleRate(44100.0f);
    fx->resume();
    render(*fx, in, out, blockSizes(in.frames(), {256}));
    EXPECT_TRUE(allFinite(out));
}

INSTANTIATE_TEST_SUITE_P(Rates, HostileSampleRate,
                         ::testing::Values(0.0f, -44100.0f, kNaN, kInf, -kInf, 1e-40f, 0.5f, 1.0f, 3.0f, 1e9f, 1e30f,
                                           std::numeric_limits<float>::max()));

// Hostile transports: the engine reads tempo and position from whatever the host reports.
TEST(HostileTransport, AnyTempoAndPositionStayDefined) {
    const double tempos[] = {0.0, -120.0, 1e-300, 1e-9, 0.01, 1e9, 1e308,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    const double positions[] = {0.0, -1e9, 1e18, std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::infinity()};
    for (double tempo : tempos)
        for (double ppq : positions) {
            auto fx = startedInstance(44100.0f, 256);
            ASSERT_TRUE(fx);
            fx->transport().tempoValid = fx->transport().ppqValid = fx->transport().playing = true;
            fx->transport().tempo = tempo;
            fx->transport().ppqPos = ppq;
            fx->setProgram(7);  // synchronised LFOs and delays
            fx->setParameter(kLfo1Sync, 1.0f);
            fx->setParameter(kLfo2Sync, 1.0f);
            const Stereo in = noise(9000, 3, 0.5f);
            Stereo out(in.frames(), kNaN);
            render(*fx, in, out, blockSizes(in.frames(), {256}));
            EXPECT_TRUE(allFinite(out)) << "tempo " << tempo << " ppq " << ppq;
        }
}

namespace {

const float kHostileValues[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 2.0f, -1.0f, -0.0f, 1e-40f,
                                std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Values outside [0, 1] are stored as given (BANK as its quantised step) and processed without
// harm; a program selected afterwards brings the sound back.
TEST(HostileValues, AnyValueOfEveryParameterIsStoredAndSurvived) {
    auto fx = startedInstance(44100.0f, 256);
    ASSERT_TRUE(fx);
    fx->transport().tempoValid = fx->transport().ppqValid = true;
    const Stereo in = noise(4096, 3, 0.5f);
    Stereo out(in.frames());
    for (float value : kHostileValues) {
        for (VstInt32 i = 0; i < 23; ++i) {
            fx->setParameter(i, value);
            const float back = fx->getParameter(i);
            if (i == kLfo1Bank || i == kLfo2Bank)
                EXPECT_TRUE(back == 0.0f || back == 0.5f || back == 1.0f) << "parameter " << i << " set to " << value;
            else
                EXPECT_TRUE(sameBits(back, value)) << "parameter " << i << " set to " << value << " reads " << back;
        }
        for (VstInt32 bad : {-1, 23, 42, INT_MAX, INT_MIN}) {
            fx->setParameter(bad, value);
            EXPECT_EQ(fx->getParameter(bad), 0.0f);
        }
        char text[256];
        for (VstInt32 i = 0; i < 23; ++i) fx->dispatch(effGetParamDisplay, i, 0, text);
        render(*fx, in, out, blockSizes(in.frames(), {256}));
    }
    fx->setProgram(3);
    fx->suspend();
    fx->resume();
    render(*fx, in, out, blockSizes(in.frames(), {256}));
    render(*fx, in, out, blockSizes(in.frames(), {256}));
    EXPECT_TRUE(allFinite(out));
}
