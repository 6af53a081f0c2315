// Channels: a mono input feeds both of the module's inputs, and the output is always stereo.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

float testSignal(size_t i) {
    double t = static_cast<double>(i) / 44100.0;
    return static_cast<float>(0.45 * std::sin(2.0 * M_PI * 1000.0 * t) * (0.6 + 0.4 * std::sin(2.0 * M_PI * 3.0 * t)));
}

class RenderMono : public ::testing::TestWithParam<const char*> {};

// Whatever the program does to the two channels, a mono file must render exactly like the stereo
// file that carries the same samples on both channels.
TEST_P(RenderMono, MonoRendersLikeStereoWithEqualChannels) {
    ScratchDir dir;
    const size_t frames = 80000;
    render_test::writeSignal(dir / "mono.wav", 1, 44100, frames, [](size_t i, int) { return testSignal(i); });
    render_test::writeSignal(dir / "stereo.wav", 2, 44100, frames, [](size_t i, int) { return testSignal(i); });
    for (const char* name : {"mono", "stereo"}) {
        render_test::RunResult r =
            render_test::runRender({"--program", GetParam(), "--tempo", "120", dir / (std::string(name) + ".wav"),
                                    dir / (std::string(name) + "-out.wav")},
                                   dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    render_test::Audio mono = render_test::readAudio(dir / "mono-out.wav");
    EXPECT_EQ(mono.channels, 2);
    EXPECT_EQ(mono.frames(), frames);
    EXPECT_TRUE(render_test::fileBytes(dir / "mono-out.wav") == render_test::fileBytes(dir / "stereo-out.wav"));
}

INSTANTIATE_TEST_SUITE_P(Programs, RenderMono, ::testing::Values("1", "3", "4"));

// A program that treats both channels alike gives two identical channels from a mono input once
// the engine has faded in the right channel's sine path, which it does over the first control
// ramp (at most 256 sub-blocks of 16 frames) after being switched on.
TEST(RenderMonoSymmetric, SymmetricProgramGivesIdenticalChannels) {
    ScratchDir dir;
    const size_t frames = 60000;
    render_test::writeSignal(dir / "mono.wav", 1, 44100, frames, [](size_t i, int) { return testSignal(i); });
    render_test::RunResult r = render_test::runRender({"--program", "1", dir / "mono.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / "out.wav");
    ASSERT_EQ(out.frames(), frames);
    const size_t settled = 2 * 4096;
    size_t differing = 0;
    for (size_t i = settled; i < frames; ++i)
        if (out.at(i, 0) != out.at(i, 1)) ++differing;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
