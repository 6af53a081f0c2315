// Host block size and tail: the tool feeds the module the same host blocks however it reads and
// writes the file, and the output is exactly as long as the input plus the tail.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

// Sub-blocks are cut from host blocks and control updates fall every 256 sub-blocks, so host
// blocks of any multiple of 16 frames give the engine the same schedule; with a tempo the host
// position is read at host-block starts, so the blocks must also divide the 4096-frame update
// period. Within each group the output files must be byte for byte the same.
struct BlockCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> blocks;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(RenderBlocks, SameScheduleGivesIdenticalFiles) {
    ScratchDir dir;
    // Longer than the tool's read chunk and no multiple of any block size.
    const size_t frames = static_cast<size_t>(2.5 * 44100) + 37;
    render_test::writeSignal(dir / "in.wav", 2, 44100, frames, [](size_t i, int c) {
        double t = static_cast<double>(i) / 44100.0;
        return static_cast<float>(0.4 * std::sin(2.0 * M_PI * (c ? 660.0 : 1000.0) * t) +
                                  0.1 * std::sin(2.0 * M_PI * 97.0 * t));
    });
    std::string reference;
    for (int block : GetParam().blocks) {
        std::string out = dir / ("out-" + std::to_string(block) + ".wav");
        std::vector<std::string> args = GetParam().args;
        args.insert(args.end(), {"--block", std::to_string(block), "--tail", "0.3", dir / "in.wav", out});
        render_test::RunResult r = render_test::runRender(args, dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string bytes = render_test::fileBytes(out);
        ASSERT_GT(bytes.size(), frames * 8) << "output shorter than the input";
        if (reference.empty())
            reference = bytes;
        else
            EXPECT_TRUE(bytes == reference) << "block " << block << " differs from block " << GetParam().blocks[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBlocks,
    ::testing::Values(
        BlockCase{"Shift", {"--program", "1"}, {4096, 16, 48, 512, 1008}},
        BlockCase{"FeedbackDelays", {"--program", "4", "--tempo", "120"}, {4096, 16, 256, 2048}},
        BlockCase{"TempoLockedLfo", {"--program", "5", "--tempo", "93.5", "--position", "6"}, {4096, 64, 1024}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

struct LengthCase {
    const char* name;
    int rate;
    double seconds;
    int channels;
    double tail;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RenderLength, OutputIsInputPlusTailAtTheInputRate) {
    const LengthCase& c = GetParam();
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 500.0, c.seconds, c.channels, c.rate);
    const size_t inputFrames = static_cast<size_t>(c.seconds * c.rate);
    char tail[32];
    std::snprintf(tail, sizeof tail, "%g", c.tail);
    render_test::RunResult r =
        render_test::runRender({"--tail", tail, "--block", "100", dir / "in.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / "out.wav");
    EXPECT_EQ(out.rate, c.rate);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), inputFrames + static_cast<size_t>(std::llround(c.tail * c.rate)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderLength,
                         ::testing::Values(LengthCase{"NoTail", 44100, 0.5, 2, 0.0},
                                           LengthCase{"HalfSecondTail", 44100, 0.5, 2, 0.5},
                                           LengthCase{"TailLongerThanAChunk", 48000, 0.25, 1, 1.75},
                                           LengthCase{"OddRate", 22050, 0.3, 2, 0.01},
                                           LengthCase{"HighRate", 96000, 0.2, 1, 0.0}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// An input of no frames renders to an output of just the tail.
TEST(RenderLengthEdge, EmptyInputGivesTheTailOnly) {
    ScratchDir dir;
    render_test::writeSignal(dir / "empty.wav", 2, 44100, 0, [](size_t, int) { return 0.0f; });
    render_test::RunResult r = render_test::runRender({"--tail", "0.1", dir / "empty.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(render_test::readAudio(dir / "out.wav").frames(), 4410u);
}

}  // namespace
