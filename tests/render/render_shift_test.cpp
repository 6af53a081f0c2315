// What the render does to the sound: the shift lands where the parameters put it, the dry path is
// exact, the tail lets the delays ring out, and a seed makes the random shapes repeatable.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

constexpr double kTone = 1000.0;
constexpr int kRate = 44100;

// The shift without LFO: FREQ's normalised x becomes c = 2x - 1 in single precision, cubed and
// scaled by the range (5000 Hz high, 10 Hz low).
double shiftHz(float freq, double scale) {
    double c = static_cast<double>(2.0f * freq - 1.0f);
    return c * c * c * scale;
}

struct PeakCase {
    const char* name;
    std::vector<std::string> args;
    double leftHz;
    double rightHz;
};

void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderShift : public ::testing::TestWithParam<PeakCase> {};

// A 1000 Hz sine comes out at 1000 Hz plus the shift, measured after the engine's first ramp.
TEST_P(RenderShift, SpectralPeakMovesByTheShift) {
    const PeakCase& c = GetParam();
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", kTone, 2.5);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {dir / "in.wav", dir / "out.wav"});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio out = render_test::readAudio(dir / "out.wav");
    ASSERT_GE(out.frames(), 22050u + 65536u);
    EXPECT_NEAR(render_test::peakHz(out, 0, 22050, 65536), c.leftHz, 0.5);
    EXPECT_NEAR(render_test::peakHz(out, 1, 22050, 65536), c.rightHz, 0.5);
}

const double kUp = kTone + shiftHz(0.6f, 5000.0);    // about 1040 Hz
const double kDown = kTone + shiftHz(0.4f, 5000.0);  // about 960 Hz

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderShift,
    ::testing::Values(PeakCase{"VanillaShiftUpByName", {"--program", "Vanilla Shift Up"}, kUp, kUp},
                      PeakCase{"VanillaShiftDownByNumber", {"--program", "2"}, kDown, kDown},
                      PeakCase{"LeftUpRightDown", {"--program", "Left Up, Right Down"}, kUp, kDown},
                      PeakCase{"SetAfterProgram", {"--program", "1", "--set", "FREQ=0.5"}, kTone, kTone},
                      PeakCase{"SetOnTheStartState",
                               {"--set", "FREQ=0.7"},
                               kTone + shiftHz(0.7f, 5000.0),
                               kTone + shiftHz(0.7f, 5000.0)},
                      PeakCase{"LowRange", {"--set", "RANGE=1", "--set", "FREQ=1"}, kTone + 10.0, kTone + 10.0},
                      PeakCase{"LastSetWins", {"--set", "FREQ=0.9", "--set", "FREQ=0.6"}, kUp, kUp},
                      PeakCase{"BlockOfOne", {"--program", "1", "--block", "1"}, kUp, kUp},
                      PeakCase{"BlockOfSeven", {"--program", "1", "--block", "7"}, kUp, kUp},
                      PeakCase{"BlockOf4096", {"--program", "1", "--block", "4096"}, kUp, kUp}),
    [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

// With MIX at 0 the engine passes its input through exactly, so the output file must carry the
// input's samples unchanged: mono on both channels, every chunk in order, nothing lost at the end.
TEST(RenderDry, MixZeroReproducesTheInputExactly) {
    ScratchDir dir;
    const size_t frames = 150001;  // several read chunks and a short last one
    auto sample = [](size_t i, int c) {
        return static_cast<float>(0.3 * std::sin(0.0123 * static_cast<double>(i) * (c + 1)) +
                                  1e-3 * static_cast<double>(i % 7));
    };
    render_test::writeSignal(dir / "stereo.wav", 2, kRate, frames, sample);
    render_test::writeSignal(dir / "mono.wav", 1, kRate, frames, sample);
    for (const char* name : {"stereo", "mono"}) {
        std::string out = dir / (std::string(name) + "-out.wav");
        render_test::RunResult r =
            render_test::runRender({"--set", "MIX=0", "--block", "333", dir / (std::string(name) + ".wav"), out}, dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        render_test::Audio a = render_test::readAudio(out);
        ASSERT_EQ(a.frames(), frames);
        const bool mono = std::string(name) == "mono";
        size_t wrong = 0;
        for (size_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (a.at(i, ch) != sample(i, mono ? 0 : ch)) ++wrong;
        EXPECT_EQ(wrong, 0u) << name;
    }
}

// Integer outputs clip at full scale instead of wrapping round to the opposite sign.
TEST(RenderDry, IntegerOutputClipsOverload) {
    ScratchDir dir;
    const size_t frames = 4410;
    auto sample = [](size_t i, int) {
        return static_cast<float>(1.5 * std::sin(2.0 * M_PI * 100.0 * static_cast<double>(i) / kRate));
    };
    render_test::writeSignal(dir / "loud.wav", 2, kRate, frames, sample);
    render_test::RunResult r =
        render_test::runRender({"--set", "MIX=0", "--bits", "16", dir / "loud.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio a = render_test::readAudio(dir / "out.wav");
    ASSERT_EQ(a.frames(), frames);
    size_t wrongSign = 0;
    for (size_t i = 0; i < frames; ++i) {
        float in = sample(i, 0);
        if (in > 1.0f && a.at(i, 0) < 0.99f) ++wrongSign;
        if (in < -1.0f && a.at(i, 0) > -0.99f) ++wrongSign;
    }
    EXPECT_EQ(wrongSign, 0u);
}

double rms(const render_test::Audio& a, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(a.at(i, 0)) * a.at(i, 0) + static_cast<double>(a.at(i, 1)) * a.at(i, 1);
    return std::sqrt(sum / (2.0 * static_cast<double>(to - from)));
}

// The tail is where feedback delays ring out; without feedback it stays (nearly) silent.
TEST(RenderTail, FeedbackDelaysRingIntoTheTail) {
    ScratchDir dir;
    const size_t burst = kRate / 5;
    render_test::writeSignal(dir / "burst.wav", 2, kRate, kRate / 2, [&](size_t i, int) {
        return i < burst ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / kRate))
                         : 0.0f;
    });
    double tailLevel[2] = {0.0, 0.0};
    const char* programs[2] = {"Shift With Fdbk delays", "Vanilla Shift Up"};
    for (int k = 0; k < 2; ++k) {
        std::string out = dir / ("out" + std::to_string(k) + ".wav");
        render_test::RunResult r = render_test::runRender(
            {"--program", programs[k], "--tempo", "120", "--tail", "2", dir / "burst.wav", out}, dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        render_test::Audio a = render_test::readAudio(out);
        ASSERT_EQ(a.frames(), static_cast<size_t>(kRate / 2 + 2 * kRate));
        tailLevel[k] = rms(a, kRate, a.frames());  // from 0.8 s after the burst ended
    }
    EXPECT_GT(tailLevel[0], 1e-3);
    EXPECT_LT(tailLevel[1], 1e-5);
}

// The random shapes draw from a generator seeded when the instance is created.
TEST(RenderSeed, SeedMakesRandomProgramRepeatable) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 800.0, 2.0);
    auto renderWith = [&](const std::string& seed, const std::string& name) {
        render_test::RunResult r = render_test::runRender(
            {"--program", "Sample & Hold Shift", "--tempo", "120", "--seed", seed, dir / "in.wav", dir / name}, dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return render_test::fileBytes(dir / name);
    };
    std::string first = renderWith("5", "a.wav");
    std::string again = renderWith("5", "b.wav");
    std::string other = renderWith("6", "c.wav");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other) << "a different seed gave the same random shift";
}

}  // namespace
