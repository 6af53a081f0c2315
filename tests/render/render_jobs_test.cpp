// Several inputs on a pool of threads: every output equals the render of its input on its own.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

// The parameter is the value for --jobs.
class RenderJobs : public ::testing::TestWithParam<int> {};

// Renders four inputs in one run, then each on its own with the same options but no --jobs, and
// compares the files byte for byte. Program, seed and tempo are fixed, so only the pool differs.
TEST_P(RenderJobs, PoolRendersEqualSingleRenders) {
    ScratchDir dir;
    // Each input has its own tone and length, so outputs that were swapped or mixed up would not
    // match.
    const double tones[] = {300.0, 700.0, 1100.0, 1900.0};
    const double lengths[] = {1.0, 0.4, 0.7, 1.3};
    std::vector<std::string> args = {"--program", "6",   "--seed", "11",
                                     "--tempo",   "120", "--jobs", std::to_string(GetParam())};
    for (int k = 0; k < 4; ++k) {
        std::string name = "in" + std::to_string(k) + ".wav";
        // Inputs 1 and 3 are mono, 0 and 2 stereo.
        render_test::writeSine(dir / name, tones[k], lengths[k], k % 2 ? 1 : 2);
        args.push_back(dir / name);
    }
    args.push_back(dir / "pool/");  // a folder the render makes
    render_test::RunResult pooled = render_test::runRender(args, dir);
    ASSERT_EQ(pooled.exitCode, 0) << pooled.err;

    for (int k = 0; k < 4; ++k) {
        std::string name = "in" + std::to_string(k) + ".wav";
        render_test::RunResult single = render_test::runRender(
            {"--program", "6", "--seed", "11", "--tempo", "120", dir / name, dir / ("single-" + name)}, dir);
        ASSERT_EQ(single.exitCode, 0) << single.err;
        std::string expected = render_test::fileBytes(dir / ("single-" + name));
        // An empty reference would match an empty pooled file and prove nothing.
        ASSERT_FALSE(expected.empty());
        // EXPECT_EQ would print both binary files on a mismatch; this prints only the name.
        EXPECT_TRUE(render_test::fileBytes((dir.path() / "pool" / name).string()) == expected) << name;
    }
}

// One thread per input, fewer threads than inputs, and a single thread.
INSTANTIATE_TEST_SUITE_P(Threads, RenderJobs, ::testing::Values(4, 2, 1));

// Two inputs of the same file name would overwrite each other in the output folder.
TEST(RenderJobsNames, SameNameTwiceIsRefused) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "a");
    std::filesystem::create_directories(dir.path() / "b");
    render_test::writeSine(dir / "a/x.wav", 300.0, 0.1);
    render_test::writeSine(dir / "b/x.wav", 300.0, 0.1);
    // Both inputs would become "out/x.wav".
    render_test::RunResult r = render_test::runRender({dir / "a/x.wav", dir / "b/x.wav", dir / "out/"}, dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("both be written to"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "x.wav"));
}

}  // namespace
