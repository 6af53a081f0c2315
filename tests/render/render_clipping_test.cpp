// Integer output clips what lies beyond full scale; the render says how much, and how loud it got.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

struct ClipCase {
    const char* name;
    const char* file;
    const char* bits;  // empty: the container's default
    bool warns;
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderClipping : public ::testing::TestWithParam<ClipCase> {};

// A loud square wave through "Shift With Fdbk delays" goes well beyond full scale. The float render
// keeps every value, so it tells how many samples an integer file must clip, and the peak.
TEST_P(RenderClipping, IntegerOutputWarnsWithTheCountAndThePeak) {
    const ClipCase& c = GetParam();
    ScratchDir dir;
    render_test::writeSignal(dir / "square.wav", 2, 48000, 48000 * 3, [](size_t i, int) {
        return (i / 120) % 2 ? 0.9f : -0.9f;
    });
    const std::vector<std::string> common = {"--quiet", "--program", "4", "--tempo", "120", "--seed", "3"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {dir / "square.wav", dir / "float.wav"});
    render_test::RunResult reference = render_test::runRender(args, dir);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    EXPECT_EQ(reference.err, "") << "a float file holds every value";
    const render_test::Audio full = render_test::readAudio(dir / "float.wav");
    size_t beyond = 0;
    float peak = 0.0f;
    for (float v : full.samples) {
        beyond += std::fabs(v) > 1.0f;
        peak = std::max(peak, std::fabs(v));
    }
    ASSERT_GT(beyond, 1000u) << "the case must clip";

    args = common;
    if (*c.bits) args.insert(args.end(), {"--bits", c.bits});
    args.insert(args.end(), {dir / "square.wav", dir / c.file});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (!c.warns) {
        EXPECT_EQ(r.err, "");
        return;
    }
    char expected[200];
    std::snprintf(expected, sizeof expected, "%zu of %zu samples were beyond full scale and are clipped (peak %.3f",
                  beyond, full.samples.size(), static_cast<double>(peak));
    EXPECT_EQ(r.err.rfind("kelto-render: warning: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err << "expected: " << expected;
    EXPECT_NE(r.err.find("float"), std::string::npos) << "no way out offered: " << r.err;
    // The file holds the clipped signal: full scale where the float render went beyond it.
    const render_test::Audio clipped = render_test::readAudio(dir / c.file);
    ASSERT_EQ(clipped.samples.size(), full.samples.size());
    for (size_t i = 0; i < full.samples.size(); ++i) {
        if (full.samples[i] > 1.0f) {
            ASSERT_GT(clipped.samples[i], 0.999f) << "sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderClipping,
                         ::testing::Values(ClipCase{"Wav16", "out.wav", "16", true}, ClipCase{"Aiff24", "out.aiff", "24", true},
                                           ClipCase{"FlacDefault", "out.flac", "", true},
                                           ClipCase{"WavFloat", "out.wav", "32", false}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace
