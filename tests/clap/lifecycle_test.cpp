// The plug-in's calls in the orders the format allows, some it forbids (answered safely), and activation at several rates and block sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/clap/ClapFixture.h"

namespace {

float peak(const std::vector<float>& a) {
    float m = 0.0f;
    for (float v : a) m = std::max(m, std::fabs(v));
    return m;
}

TEST(ClapLifecycle, ForbiddenOrdersAreAnsweredSafely) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const clap::Plugin* p = plugin->plugin();
    std::vector<float> l(64, 0.25f), r(64, 0.25f);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {l.data(), r.data()};
    // Not active: nothing processes, nothing starts.
    EXPECT_EQ(plugin->process(in, out, 64), clap::kProcessError);
    EXPECT_FALSE(plugin->startProcessing());
    p->deactivate(p);
    p->reset(p);
    p->stopProcessing(p);
    EXPECT_TRUE(p->init(p));  // again: no change
    EXPECT_FALSE(plugin->activate(0.0, 1, 64));
    EXPECT_FALSE(plugin->activate(-44100.0, 1, 64));
    EXPECT_FALSE(plugin->activate(NAN, 1, 64));
    EXPECT_FALSE(plugin->activate(44100.0, 1, 0));
    ASSERT_TRUE(plugin->activate(44100.0, 1, 64));
    EXPECT_FALSE(p->activate(p, 48000.0, 1, 64));  // twice
    EXPECT_EQ(p->process(p, nullptr), clap::kProcessError);
    EXPECT_EQ(p->getExtension(p, nullptr), nullptr);
    EXPECT_EQ(p->getExtension(p, "clap.unknown"), nullptr);
    p->onMainThread(p);
}

// A process record without buffers, with one channel, or with null channel pointers is read as
// silence and written nowhere.
TEST(ClapLifecycle, MissingBuffersAreSilence) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin && plugin->activate(44100.0, 1, 128));
    const clap::Plugin* p = plugin->plugin();
    std::vector<float> mono(128, 0.5f);
    float* channels[2] = {mono.data(), nullptr};
    clap::AudioBuffer one{channels, nullptr, 1, 0, 0};
    clap::AudioBuffer nulls{channels, nullptr, 2, 0, 0};
    clap::Process cases[3]{};
    for (auto& c : cases) c.framesCount = 128;
    cases[1].audioInputs = &one, cases[1].audioInputsCount = 1, cases[1].audioOutputs = &one, cases[1].audioOutputsCount = 1;
    cases[2].audioInputs = &nulls, cases[2].audioInputsCount = 1, cases[2].audioOutputs = &nulls, cases[2].audioOutputsCount = 1;
    for (const auto& c : cases) EXPECT_EQ(p->process(p, &c), clap::kProcessContinue);
    EXPECT_EQ(mono, std::vector<float>(128, 0.5f));
}

struct Activation {
    double rate;
    uint32_t maxFrames;
};

class ClapActivation : public ::testing::TestWithParam<Activation> {};

// At every rate and maximum block, blocks of 1 frame up to the maximum run and give sound; a
// deactivation and a second activation at another rate work too.
TEST_P(ClapActivation, RunsEveryBlockSize) {
    const Activation a = GetParam();
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    for (double rate : {a.rate, a.rate * 0.5}) {
        ASSERT_TRUE(plugin->activate(rate, 1, a.maxFrames)) << rate;
        ASSERT_TRUE(plugin->startProcessing());
        clap_host::EventList events;
        events.paramValue(0, 0, 0.9);  // FREQ well away from no shift
        for (uint32_t frames : {1u, 2u, 3u, 16u, 17u, 255u, 256u, 1000u, 4096u, 8192u}) {
            if (frames > a.maxFrames) continue;
            clap_test::Stereo signal(frames, frames);
            std::vector<float> l = signal.left, r = signal.right;
            const float* in[2] = {l.data(), r.data()};
            float* out[2] = {l.data(), r.data()};
            EXPECT_EQ(plugin->process(in, out, frames, &events), clap::kProcessContinue) << frames;
            for (float v : l) ASSERT_TRUE(std::isfinite(v)) << frames;
            events.clear();
        }
        std::vector<float> l(a.maxFrames, 0.3f), r(a.maxFrames, -0.3f);
        const float* in[2] = {l.data(), r.data()};
        float* out[2] = {l.data(), r.data()};
        plugin->process(in, out, a.maxFrames);
        EXPECT_GT(peak(l), 0.0f);
        plugin->stopProcessing();
        plugin->deactivate();
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClapActivation,
                         ::testing::Values(Activation{22050, 64}, Activation{44100, 1}, Activation{44100, 8192},
                                           Activation{48000, 512}, Activation{96000, 4096},
                                           Activation{192000, 8192}));

}  // namespace
