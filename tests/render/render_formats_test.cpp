// File formats: the container follows the output's extension, the encoding --bits, and every
// readable container works as input.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

// One row of the table: an output name, an optional --bits value, and the exact libsndfile format
// that must come out.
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

// Renders one short sine per row, then reads the result back to see that the format is as expected
// and that rate, channels and length came through unchanged.
TEST_P(RenderFormats, ExtensionAndBitsChooseTheFormat) {
    const FormatCase& c = GetParam();
    ScratchDir dir;
    // 48000 Hz differs from the 44100 Hz used in most other tests, so an output written at a fixed
    // rate would fail the rate check.
    render_test::writeSine(dir / "in.wav", 300.0, 0.3, 2, 48000);
    std::vector<std::string> args;
    // Looks at the first character: an empty string leaves the option out altogether, which is not
    // the same as passing an empty value.
    if (*c.bits) args = {"--bits", c.bits};
    args.insert(args.end(), {dir / "in.wav", dir / c.file});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / c.file);
    // Container and encoding share one integer, so this comparison covers both.
    EXPECT_EQ(out.format, c.expected);
    EXPECT_EQ(out.rate, 48000);
    EXPECT_EQ(out.channels, 2);
    // 0.3 s at 48000 Hz is 14400 frames.
    EXPECT_EQ(out.frames(), static_cast<size_t>(0.3 * 48000));
}

// The extension counts in either case, and ".aif" and ".aiff" mean the same container. For WAV,
// "32" and no --bits both give float. FLAC has no float encoding, so its default is 24-bit
// integer.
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

// Here the format describes the input file. The output is a plain "out.wav" in each case.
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

// Covers mono and stereo inputs; the output has two channels for both, so a mono input is widened.
TEST_P(RenderInputs, ReadsEveryContainer) {
    const InputCase& c = GetParam();
    ScratchDir dir;
    // An odd count is no multiple of an even block size: with blocks of 4096 it is three full ones
    // and 57 frames over. A render that dropped the last part, or padded it to a whole block,
    // would change the length.
    const size_t frames = 12345;
    // The channel number shifts the phase, so left and right differ, and a peak of 0.25 stays well
    // inside the range of the integer formats.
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

// A file cut short, its header promising more audio than it holds, is refused with the reason and
// nothing is written: a render of the part present would pass for the whole. `keep` is the part
// kept: a share of the file, or the bytes up to the start of its audio data (the header alone).
struct DamageCase {
    const char* name;
    const char* file;
    int format;
    double keep;  // 0: the header only
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderDamagedInput : public ::testing::TestWithParam<DamageCase> {};

// Writes a whole file of one second, copies only its first part under the case's name, and renders
// that copy. The header is copied unchanged, so it still declares 44100 frames.
TEST_P(RenderDamagedInput, ShorterThanItsHeaderIsRefusedAndNothingWritten) {
    const DamageCase& c = GetParam();
    ScratchDir dir;
    const std::string whole = dir / (std::string("whole-") + c.file);
    render_test::writeSignal(whole, 2, 44100, 44100, [](size_t i, int) {
        return static_cast<float>(0.5 * std::sin(0.06 * static_cast<double>(i)));
    }, c.format);
    const std::string bytes = render_test::fileBytes(whole);
    // A 16-bit stereo second is 176400 bytes of audio plus a small header, so 0.5 keeps about half
    // of the frames.
    size_t kept = static_cast<size_t>(static_cast<double>(bytes.size()) * c.keep);
    // The exact comparison is sound because 0.0 comes straight from the table and not from a
    // calculation.
    if (c.keep == 0.0) {
        // A WAV file has only "data" and an AIFF file only "SSND". The search for the other gives
        // npos, the largest size_t, so the minimum is the one found; if both are absent it is
        // npos, which the assert stops.
        const size_t data = std::min(bytes.find("data"), bytes.find("SSND"));
        ASSERT_NE(data, std::string::npos);
        // A WAV chunk starts with a 4-byte tag and a 4-byte size, so with "data" at byte 36 the
        // first 44 bytes are kept and no audio at all.
        kept = data + (bytes.compare(data, 4, "SSND") == 0 ? 16 : 8);  // SSND has its offset and block size too
    }
    const std::string cut = dir / c.file;
    { std::ofstream(cut, std::ios::binary) << bytes.substr(0, kept); }
    render_test::RunResult r = render_test::runRender({"--quiet", cut, dir / "out.wav"}, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is shorter than its header declares"), std::string::npos) << r.err;
    // The message must name the file as well as the reason.
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    const std::vector<std::string> expected = {".home", c.file, "whole-" + std::string(c.file)};
    // The uncut file stays in the folder under its "whole-" name, so it belongs in the listing. A
    // temporary file left by the refused render would not.
    EXPECT_EQ(dir.entries(), expected);
}

// A FLAC file has no tag to search for here, so it is cut by share only; its stream header
// declares the total number of samples.
INSTANTIATE_TEST_SUITE_P(Cases, RenderDamagedInput,
                         ::testing::Values(DamageCase{"WavCutInHalf", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5},
                                           DamageCase{"WavHeaderOnly", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.0},
                                           DamageCase{"FloatWavCut", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.3},
                                           DamageCase{"AiffCut", "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 0.7},
                                           DamageCase{"AiffHeaderOnly", "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.0},
                                           DamageCase{"FlacCut", "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A file written as a stream, whose header never got its length, is read to its end.
TEST(RenderStreamedInput, UnknownLengthIsReadToTheEnd) {
    ScratchDir dir;
    render_test::writeSignal(dir / "whole.wav", 2, 44100, 4410, [](size_t i, int) {
        return static_cast<float>(0.5 * std::sin(0.06 * static_cast<double>(i)));
    }, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string bytes = render_test::fileBytes(dir / "whole.wav");
    const size_t data = bytes.find("data");
    // Without this stop, npos + 4 would wrap round to 3 and the replacement would hit the start of
    // the file.
    ASSERT_NE(data, std::string::npos);
    // The four bytes after the tag are the chunk's size, really 17640 (4410 frames of 4 bytes).
    // All ones is what a writer leaves when it cannot go back to fill in the length, and reads the
    // same in either byte order.
    bytes.replace(data + 4, 4, std::string(4, '\xff'));
    { std::ofstream(dir / "streamed.wav", std::ios::binary) << bytes; }
    render_test::RunResult r = render_test::runRender({"--quiet", dir / "streamed.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The declared size is far more than the file holds, as in the damaged files above, yet this
    // one must be accepted, with every frame present.
    EXPECT_EQ(render_test::readAudio(dir / "out.wav").frames(), 4410u);
}

}  // namespace
