// File formats: the container follows the output's extension, the encoding --bits, and every
// readable container works as input.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

struct FormatCase {
    const char* name;
    const char* file;
    const char* bits;  // empty: not given
    int expected;      // SF_FORMAT_* container | encoding
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RenderFormats, ExtensionAndBitsChooseTheFormat) {
    const FormatCase& c = GetParam();
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 300.0, 0.3, 2, 48000);
    std::vector<std::string> args;
    if (*c.bits) args = {"--bits", c.bits};
    args.insert(args.end(), {dir / "in.wav", dir / c.file});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / c.file);
    EXPECT_EQ(out.format, c.expected);
    EXPECT_EQ(out.rate, 48000);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), static_cast<size_t>(0.3 * 48000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFormats,
    ::testing::Values(FormatCase{"WavDefaultFloat", "out.wav", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                      FormatCase{"Wav16", "out.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      FormatCase{"Wav24", "out.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                      FormatCase{"Wav32", "out.wav", "32", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                      FormatCase{"UpperCaseExtension", "OUT.WAV", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                      FormatCase{"AiffDefaultFloat", "out.aiff", "", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
                      FormatCase{"Aif16", "out.aif", "16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                      FormatCase{"FlacDefault24", "out.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                      FormatCase{"Flac16", "out.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

struct InputCase {
    const char* name;
    const char* file;
    int format;
    int channels;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(RenderInputs, ReadsEveryContainer) {
    const InputCase& c = GetParam();
    ScratchDir dir;
    const size_t frames = 12345;
    render_test::writeSignal(
        dir / c.file, c.channels, 44100, frames,
        [](size_t i, int ch) { return static_cast<float>(0.25 * std::sin(0.01 * i + ch)); }, c.format);
    render_test::RunResult r = render_test::runRender({dir / c.file, dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / "out.wav");
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderInputs,
                         ::testing::Values(InputCase{"Wav16Stereo", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                                           InputCase{"AiffMono", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1},
                                           InputCase{"FlacStereo", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
                                           InputCase{"FlacMono", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1}),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A file cut short (its header promising more data than there is) renders what is there.
TEST(RenderDamagedInput, TruncatedFileRendersTheFramesPresent) {
    ScratchDir dir;
    render_test::writeSine(dir / "whole.wav", 440.0, 1.0);
    std::string bytes = render_test::fileBytes(dir / "whole.wav");
    { std::ofstream(dir / "cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2 + 3); }
    const size_t present = render_test::readAudio(dir / "cut.wav").frames();
    ASSERT_GT(present, 0u);
    ASSERT_LT(present, 44100u);
    render_test::RunResult r = render_test::runRender({"--tail", "0.1", dir / "cut.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(render_test::readAudio(dir / "out.wav").frames(), present + 4410u);
}

}  // namespace
