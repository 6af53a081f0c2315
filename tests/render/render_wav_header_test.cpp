// A 32-bit float WAV carries the header that readers expect of a format other than integer PCM,
// so that sox and its kin read it without a warning.
#include <sys/wait.h>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

// Reads `size` bytes, at most 4, least significant first, by starting at the last one: 80 BB 00 00
// gives 0xBB80 = 48000. The caller must make sure that the bytes exist.
uint32_t little(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

TEST(RenderFloatWav, FormatChunkHasItsExtensionSizeAndAFactChunkTheLength) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 440.0, 0.25, 1, 48000);
    render_test::RunResult r = render_test::runRender({"--quiet", dir / "in.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string b = render_test::fileBytes(dir / "out.wav");
    // 0.25 s at 48000 Hz.
    const size_t frames = 12000;
    // 12 bytes of RIFF header, 26 of format chunk, 12 of fact chunk and 8 of data header make 58;
    // each frame adds two 4-byte floats. This has to stop the test on a mismatch, since the fixed
    // offsets below rely on it.
    ASSERT_EQ(b.size(), 58 + frames * 8);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own field and the tag before it: 96058 - 8 = 96050.
    EXPECT_EQ(little(b, 4, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(little(b, 16, 4), 18u) << "the format chunk has no extension size";
    EXPECT_EQ(little(b, 20, 2), 3u) << "IEEE float";
    EXPECT_EQ(little(b, 22, 2), 2u);
    EXPECT_EQ(little(b, 24, 4), 48000u);
    EXPECT_EQ(little(b, 28, 4), 48000u * 8);
    EXPECT_EQ(little(b, 32, 2), 8u);
    EXPECT_EQ(little(b, 34, 2), 32u);
    // The extension is empty, but its 2-byte size field is what makes the chunk 18 bytes long
    // instead of 16.
    EXPECT_EQ(little(b, 36, 2), 0u);
    EXPECT_EQ(b.substr(38, 4), "fact");
    EXPECT_EQ(little(b, 42, 4), 4u);
    // Counts frames, not the samples of both channels together.
    EXPECT_EQ(little(b, 46, 4), frames);
    EXPECT_EQ(b.substr(50, 4), "data");
    EXPECT_EQ(little(b, 54, 4), frames * 8);
    // libsndfile reads it back as what it is.
    const render_test::Audio out = render_test::readAudio(dir / "out.wav");
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(out.frames(), frames);
}

// Debian's sox reads the file and says nothing about it.
TEST(RenderFloatWav, SoxReadsItWithoutAWarning) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 440.0, 0.25);
    ASSERT_EQ(render_test::runRender({"--quiet", dir / "in.wav", dir / "out.wav"}, dir).exitCode, 0);
    const std::string out = dir / "sox.out";
    std::string error;
    // "-n" discards the audio and "stat" prints figures about it. Both output streams go to one
    // file, so warnings and figures are found in the same text.
    const pid_t pid = child_process::spawn({"sox", dir / "out.wav", "-n", "stat"}, child_process::environmentWith({}),
                                           out, out, error);
    ASSERT_GT(pid, 0) << error;
    const child_process::RunResult sox = child_process::finish(pid, out, out);
    EXPECT_EQ(sox.exitCode, 0) << sox.out;
    EXPECT_EQ(sox.out.find("WARN"), std::string::npos) << sox.out;
    const size_t read = sox.out.find("Samples read:");
    ASSERT_NE(read, std::string::npos) << sox.out;
    // 13 is the length of "Samples read:", and stol() skips the blanks after it. The figure covers
    // both channels: 0.25 s at 44100 Hz is 11025 frames, so 22050 samples.
    EXPECT_EQ(std::stol(sox.out.substr(read + 13)), 2 * 11025) << sox.out;
}

}  // namespace
