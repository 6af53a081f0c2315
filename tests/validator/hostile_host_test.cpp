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
