// Switching on and off in every order a host may choose, with processing and program changes between.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

// One host call per letter: R resume, S suspend, P process a stretch of noise, F set the sample
// rate to 48 kHz, B declare a smaller block size, X select the next program, V move every
// parameter.
struct Sequence {
    const char* calls;
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << '"' << s.calls << '"'; }

class StateSequence : public ::testing::TestWithParam<Sequence> {};

}  // namespace

TEST_P(StateSequence, EveryProcessCallWritesFiniteOutput) {
    auto fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    const Stereo in = noise(3000, 5, 0.8f);
    VstInt32 program = 0;
    uint32_t seed = 1;
    int step = 0;
    for (const char* c = GetParam().calls; *c; ++c, ++step) {
        switch (*c) {
        case 'R': fx->resume(); break;
        case 'S': fx->suspend(); break;
        case 'F': fx->setSampleRate(48000.0f); break;
        case 'B': fx->setBlockSize(64); break;
        case 'X': fx->setProgram(program = (program + 7) % 32); break;
        case 'V': randomParameters(*fx, seed++); break;
        case 'P': {
            Stereo out(in.frames(), std::numeric_limits<float>::quiet_NaN());
            render(*fx, in, out, blockSizes(in.frames(), {100, 1, 700, 16}));
            ASSERT_TRUE(allFinite(out)) << "call " << step << " of " << GetParam().calls;
            ASSERT_LT(peak(out), 100.0f) << "call " << step;
            break;
        }
        default: FAIL() << "unknown call " << *c;
        }
    }
    fx->close();
}

INSTANTIATE_TEST_SUITE_P(
    HostOrders, StateSequence,
    ::testing::Values(Sequence{"P"}, Sequence{"SP"}, Sequence{"SSP"}, Sequence{"S"}, Sequence{"RS"},
                      Sequence{"RRP"}, Sequence{"RSSP"}, Sequence{"RPS"}, Sequence{"RPSP"}, Sequence{"RPSPRP"},
                      Sequence{"RPRPRP"}, Sequence{"SRSRP"}, Sequence{"FRP"}, Sequence{"RPFP"}, Sequence{"RPFRP"},
                      Sequence{"XP"}, Sequence{"XRP"}, Sequence{"RPXPXPXP"}, Sequence{"RVPSVPRVP"},
                      Sequence{"VVRPP"}, Sequence{"RPSSRRP"}, Sequence{"RPSXRP"}, Sequence{"RPBP"}, Sequence{"BRPBRP"}));

// A second resume repeats the reset of the first: the two leave the same state.
TEST(StateReset, TwoResumesInARowEqualOne) {
    const Stereo in = noise(12000, 8);
    Stereo once, twice;
    auto a = startedInstance();
    auto b = startedInstance();
    ASSERT_TRUE(a && b);
    for (auto* fx : {a.get(), b.get()}) {
        fx->setProgram(4);
        Stereo warmup;
        render(*fx, in, warmup, blockSizes(in.frames(), {512}));
        fx->suspend();
        fx->resume();
    }
    b->resume();
    render(*a, in, once, blockSizes(in.frames(), {512}));
    render(*b, in, twice, blockSizes(in.frames(), {512}));
    EXPECT_EQ(firstDifference(once, twice), -1);
}

// Non-finite input may poison the signal state, but switching off and on again must clear it.
TEST(StateReset, ResumeRecoversFromNonFiniteInput) {
    for (float poison : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()}) {
        auto fx = startedInstance();
        ASSERT_TRUE(fx);
        fx->setProgram(0);  // feedback, delays and both LFOs
        fx->setParameter(kLfo1Amount, 1.0f);
        fx->setParameter(kLfo2Amount, 1.0f);
        Stereo in = noise(9000, 2), out;
        for (size_t i = 100; i < 200; ++i) in.left[i] = in.right[i] = poison;
        render(*fx, in, out, blockSizes(in.frames(), {64}));
        fx->suspend();
        fx->resume();
        const Stereo clean = noise(20000, 3);
        render(*fx, clean, out, blockSizes(clean.frames(), {64}));
        EXPECT_TRUE(allFinite(out)) << "after input " << poison;
    }
}
