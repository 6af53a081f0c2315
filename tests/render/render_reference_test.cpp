// The tool against a render done here through our host library: the whole signal in one run of
// host blocks, each block stating its song position from its first frame. Reading and writing in
// chunks must not change a single sample, whatever the block size.
#include <cstdlib>

#include "tests/render/RenderSupport.h"
#include "tests/support/ModuleFixture.h"

namespace {

using render_test::ScratchDir;

constexpr int kRate = 44100;

struct ReferenceCase {
    const char* name;
    int program;
    int block;
    double tempo;  // 0: no tempo
    double position;
    const char* seed;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.name;
}

float inputSample(size_t i, int c) {
    double t = static_cast<double>(i) / kRate;
    return static_cast<float>(0.3 * std::sin(2.0 * M_PI * (c ? 523.0 : 440.0) * t) +
                              0.2 * std::sin(2.0 * M_PI * 71.0 * t) * std::exp(-std::fmod(t, 0.25) * 12.0));
}

class RenderReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(RenderReference, ToolMatchesOneRunOfHostBlocks) {
    const ReferenceCase& c = GetParam();
    ScratchDir dir;
    const size_t frames = 2 * kRate + 12345;  // several of the tool's chunks, and no multiple of anything
    render_test::writeSignal(dir / "in.wav", 2, kRate, frames, inputSample);
    std::vector<std::string> args = {
        "--program", std::to_string(c.program), "--block", std::to_string(c.block), "--seed", c.seed};
    if (c.tempo > 0.0) {
        char tempo[32], position[32];
        std::snprintf(tempo, sizeof tempo, "%.17g", c.tempo);
        std::snprintf(position, sizeof position, "%.17g", c.position);
        args.insert(args.end(), {"--tempo", tempo, "--position", position});
    }
    args.insert(args.end(), {dir / "in.wav", dir / "out.wav"});
    render_test::RunResult r = render_test::runRender(args, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    render_test::Audio tool = render_test::readAudio(dir / "out.wav");
    ASSERT_EQ(tool.frames(), frames);

    // The same render in this process.
    setenv("KELTO_SEED", c.seed, 1);
    auto fx = testing_support::newInstance();
    unsetenv("KELTO_SEED");
    ASSERT_TRUE(fx);
    fx->setSampleRate(static_cast<float>(kRate));
    fx->setBlockSize(c.block);
    fx->setProgram(c.program);
    host::Transport& t = fx->transport();
    t.tempoValid = t.ppqValid = t.playing = c.tempo > 0.0;
    t.tempo = c.tempo > 0.0 ? c.tempo : 120.0;
    fx->resume();
    std::vector<float> inL(frames), inR(frames), outL(frames, 0.0f), outR(frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) inL[i] = inputSample(i, 0), inR[i] = inputSample(i, 1);
    for (size_t done = 0; done < frames; done += static_cast<size_t>(c.block)) {
        size_t n = std::min(static_cast<size_t>(c.block), frames - done);
        t.samplePos = static_cast<double>(done);
        t.ppqPos = c.tempo > 0.0 ? c.position + static_cast<double>(done) * c.tempo / (60.0 * kRate) : 0.0;
        float* in[2] = {inL.data() + done, inR.data() + done};
        float* out[2] = {outL.data() + done, outR.data() + done};
        fx->process(in, out, static_cast<VstInt32>(n));
    }

    size_t differing = 0, first = frames;
    for (size_t i = 0; i < frames; ++i) {
        if (tool.at(i, 0) != outL[i] || tool.at(i, 1) != outR[i]) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at frame " << first;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderReference,
                         ::testing::Values(ReferenceCase{"ShiftBlockOfSeven", 1, 7, 0.0, 0.0, "1"},
                                           ReferenceCase{"FeedbackDelaysOddBlock", 4, 1000, 120.0, 0.0, "1"},
                                           ReferenceCase{"SampleAndHoldWithPosition", 6, 333, 97.0, 13.5, "42"},
                                           ReferenceCase{"NotchesBlockOf4096", 10, 4096, 0.0, 0.0, "1"},
                                           ReferenceCase{"SpacedInvadersBlockOfOne", 21, 1, 140.0, 2.0, "9"}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
