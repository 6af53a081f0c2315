// The tool against a render done here through our host library: the whole signal in one run of
// host blocks (after the pre-roll, unless it is switched off), each block stating its song
// position from its first frame. Reading and writing in
// chunks must not change a single sample, whatever the block size.
#include <cstdlib>

#include "tests/render/RenderSupport.h"
#include "tests/support/ModuleFixture.h"
#include "tools/kelto-render/Render.h"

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
    bool preroll;  // the tool's default; else --no-preroll, the plug-in's own start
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
    if (!c.preroll) args.push_back("--no-preroll");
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
    // The pre-roll's silence comes first, its song positions counted back from the one asked for,
    // and what the plug-in makes of it is not heard.
    const size_t preroll = c.preroll ? render::prerollFrames(kRate) : 0;
    const size_t all = preroll + frames;
    std::vector<float> inL(all, 0.0f), inR(all, 0.0f), outL(all, 0.0f), outR(all, 0.0f);
    for (size_t i = 0; i < frames; ++i) inL[preroll + i] = inputSample(i, 0), inR[preroll + i] = inputSample(i, 1);
    auto run = [&](size_t from, size_t count) {
        for (size_t done = 0; done < count; done += static_cast<size_t>(c.block)) {
            size_t n = std::min(static_cast<size_t>(c.block), count - done);
            const double position = static_cast<double>(from + done) - static_cast<double>(preroll);
            t.samplePos = position;
            t.ppqPos = c.tempo > 0.0 ? c.position + position * c.tempo / (60.0 * kRate) : 0.0;
            float* in[2] = {inL.data() + from + done, inR.data() + from + done};
            float* out[2] = {outL.data() + from + done, outR.data() + from + done};
            fx->process(in, out, static_cast<VstInt32>(n));
        }
    };
    run(0, preroll);
    run(preroll, frames);

    size_t differing = 0, first = frames;
    for (size_t i = 0; i < frames; ++i) {
        if (tool.at(i, 0) != outL[preroll + i] || tool.at(i, 1) != outR[preroll + i]) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at frame " << first;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderReference,
                         ::testing::Values(ReferenceCase{"ShiftBlockOfSeven", 1, 7, 0.0, 0.0, "1", false},
                                           ReferenceCase{"FeedbackDelaysOddBlock", 4, 1000, 120.0, 0.0, "1", false},
                                           ReferenceCase{"SampleAndHoldWithPosition", 6, 333, 97.0, 13.5, "42", false},
                                           ReferenceCase{"NotchesBlockOf4096", 10, 4096, 0.0, 0.0, "1", false},
                                           ReferenceCase{"SpacedInvadersBlockOfOne", 21, 1, 140.0, 2.0, "9", false},
                                           ReferenceCase{"PrerolledShiftBlockOfSeven", 1, 7, 0.0, 0.0, "1", true},
                                           ReferenceCase{"PrerolledFeedbackDelays", 4, 1000, 120.0, 0.0, "1", true},
                                           ReferenceCase{"PrerolledTempoLockWithPosition", 6, 333, 97.0, 13.5, "42", true},
                                           ReferenceCase{"PrerolledNotchesBlockOf4096", 10, 4096, 0.0, 0.0, "1", true}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
