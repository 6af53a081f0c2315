// The demo's input generator: four bars at 120 BPM, stereo, with headroom, the same every run,
// with both a chord and percussion in it.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

int runGenerator(const std::vector<std::string>& args) {
    std::vector<std::string> all = {KELTO_DEMO_INPUT_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Level of one band, by correlating with sines across it (a coarse filter bank is enough here).
double bandLevel(const render_test::Audio& a, double lowHz, double highHz, size_t from, size_t count) {
    double total = 0.0;
    for (double hz = lowHz; hz <= highHz; hz *= 1.12) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < count; ++i) {
            double w = 2.0 * M_PI * hz * static_cast<double>(i) / a.rate;
            re += a.at(from + i, 0) * std::cos(w);
            im += a.at(from + i, 0) * std::sin(w);
        }
        total += std::hypot(re, im) / static_cast<double>(count);
    }
    return total;
}

TEST(DemoInput, FourBarsAt120BpmWithHeadroomAndRepeatable) {
    ScratchDir dir;
    ASSERT_EQ(runGenerator({dir / "a.wav"}), 0);
    ASSERT_EQ(runGenerator({dir / "b.wav"}), 0);
    EXPECT_TRUE(render_test::fileBytes(dir / "a.wav") == render_test::fileBytes(dir / "b.wav"));
    render_test::Audio a = render_test::readAudio(dir / "a.wav");
    EXPECT_EQ(a.rate, 44100);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.frames(), 8u * 44100u);  // 4 bars of 4 beats at 2 beats per second
    float peak = 0.0f;
    for (float s : a.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.7f, 1e-4f);
}

TEST(DemoInput, HoldsChordAndPercussion) {
    ScratchDir dir;
    ASSERT_EQ(runGenerator({dir / "a.wav"}), 0);
    render_test::Audio a = render_test::readAudio(dir / "a.wav");
    ASSERT_EQ(a.frames(), 8u * 44100u);
    // The kick's low thump right on beat 1 against the quiet stretch before beat 2.
    const size_t beat = 22050;
    EXPECT_GT(bandLevel(a, 40.0, 90.0, 0, 2048), 5.0 * bandLevel(a, 40.0, 90.0, beat - 4096, 2048));
    // The first bar's chord (A minor: A3 220 Hz) sounds through the bar.
    EXPECT_GT(bandLevel(a, 218.0, 222.0, beat / 2, 8192), 0.005);
    // The hi-hat puts energy far above the chord.
    EXPECT_GT(bandLevel(a, 8000.0, 12000.0, 0, 1024), 1e-4);
}

TEST(DemoInput, RefusesBadArguments) {
    ScratchDir dir;
    EXPECT_NE(runGenerator({}), 0);
    EXPECT_NE(runGenerator({dir / "x.wav", "12"}), 0);
    EXPECT_NE(runGenerator({dir / "missing/x.wav"}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
}

}  // namespace
