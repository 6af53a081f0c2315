// The spectrogram shows what the shift did: the output panel's partial sits where the shift put it.
#include <cairo.h>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

constexpr int kWidth = 1600;  // the size that --help and the README state
constexpr int kHeight = 640;

}  // namespace

namespace {

// The brightest row of one pixel column: where the strongest partial is drawn.
int brightestRow(const std::string& png, int x) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    int best = -1, bestSum = -1;
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
        const unsigned char* p = data + y * stride + 4 * x;
        int sum = p[0] + p[1] + p[2];
        if (sum > bestSum) bestSum = sum, best = y;
    }
    cairo_surface_destroy(image);
    return best;
}

struct PictureCase {
    const char* name;
    const char* freq;
    int minimumRise;  // pixels the output's partial lies above the input's, at least
    int maximumRise;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderSpectrogramShift : public ::testing::TestWithParam<PictureCase> {};

// The output panel (right half) shows the sine where the shift moved it: higher for an upward
// shift (1000 Hz to about 2080 Hz, a little over an octave), level without one.
TEST_P(RenderSpectrogramShift, OutputPartialMovesWithTheShift) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 1000.0, 2.0);
    render_test::RunResult r = render_test::runRender({"--set", std::string("FREQ=") + GetParam().freq, "--spectrogram",
                                                       dir / "s.png", dir / "in.wav", dir / "out.wav"},
                                                      dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Columns in the middle of each panel, at about 1.5 s.
    int input = brightestRow(dir / "s.png", kWidth * 3 / 10);
    int output = brightestRow(dir / "s.png", kWidth * 3 / 10 + kWidth * 47 / 100);
    EXPECT_GE(input - output, GetParam().minimumRise);
    EXPECT_LE(input - output, GetParam().maximumRise);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderSpectrogramShift,
                         ::testing::Values(PictureCase{"Up", "0.8", 20, kHeight / 4},
                                           PictureCase{"None", "0.5", -2, 2}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

// The brightest pixel's sum of red, green and blue in one column between rows `top` and `bottom`.
int brightestIn(const std::string& png, int x, int top, int bottom) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    int best = 0;
    for (int y = top; y < bottom; ++y) {
        const unsigned char* p = data + y * stride + 4 * x;
        best = std::max(best, p[0] + p[1] + p[2]);
    }
    cairo_surface_destroy(image);
    return best;
}

struct ChannelCase {
    const char* name;
    std::vector<std::string> args;
    bool split;  // the output's channels differ: one spectrogram each, left above right
};

void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderSpectrogramChannels : public ::testing::TestWithParam<ChannelCase> {};

// A 1000 Hz sine shifted by 1080 Hz: to 2080 Hz, high in a plot; "Left Up, Right Down" sends the
// right channel the other way, to 80 Hz, low in the right channel's plot, which a mix of both
// channels would have hidden under the left one.
TEST_P(RenderSpectrogramChannels, DifferingChannelsGetAPlotEach) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 1000.0, 2.0);
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--quiet", "--set", "FREQ=0.8", "--spectrogram", dir / "s.png", dir / "in.wav",
                             dir / "out.wav"});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int output = kWidth * 3 / 10 + kWidth * 47 / 100;
    // Partials are drawn near full brightness, the background and the grid far below it.
    constexpr int kPartial = 450;
    EXPECT_GT(brightestIn(dir / "s.png", output, 40, kHeight / 2), kPartial) << "the left channel's 2080 Hz";
    if (GetParam().split)
        EXPECT_GT(brightestIn(dir / "s.png", output, kHeight / 2, kHeight - 50), kPartial) << "the right channel's 80 Hz";
    else
        EXPECT_LT(brightestIn(dir / "s.png", output, kHeight / 2 + 40, kHeight - 50), kPartial) << "a second partial";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderSpectrogramChannels,
                         ::testing::Values(ChannelCase{"LeftUpRightDown", {"--program", "3"}, true},
                                           ChannelCase{"BothUp", {"--program", "1"}, false}),
                         [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

}  // namespace
