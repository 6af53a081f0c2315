// The pre-roll: by default a render sounds as set from its first frame, where a plug-in just
// switched on still glides in from no shift; --no-preroll keeps that start.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

constexpr double kTone = 1000.0;

struct StartCase {
    const char* name;
    std::vector<std::string> args;
    bool asSet;  // the first 4096 frames already carry the whole shift
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderStart : public ::testing::TestWithParam<StartCase> {};

// "Vanilla Shift Up" moves a 1000 Hz sine to about 1040 Hz. From a fresh switch-on the shift ramps
// in over the first 4096 frames, so their strongest frequency lies between the two.
TEST_P(RenderStart, FirstFramesCarryTheShiftOnlyAfterAPreroll) {
    const StartCase& c = GetParam();
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", kTone, 0.5);
    std::vector<std::string> args = {"--quiet", "--program", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {dir / "in.wav", dir / "out.wav"});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / "out.wav");
    ASSERT_EQ(out.frames(), static_cast<size_t>(0.5 * 44100)) << "the pre-roll is not part of the output";
    const double set = render_test::peakHz(out, 0, 8192, 8192);  // long after any start
    EXPECT_NEAR(set, 1040.0, 1.0);
    const double first = render_test::peakHz(out, 0, 0, 4096);
    if (c.asSet)
        EXPECT_NEAR(first, set, 0.5);
    else
        EXPECT_LT(first, set - 5.0) << "the switch-on ramp is missing";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderStart,
                         ::testing::Values(StartCase{"Default", {}, true}, StartCase{"BlockOfSeven", {"--block", "7"}, true},
                                           StartCase{"NoPreroll", {"--no-preroll"}, false}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
