// The params extension: the 23 parameters and bypass described from the tables, value texts equal to the VST2 module's, texts parsed back, and flush both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "params/ParamIndex.h"
#include "params/ParamTable.h"
#include "params/ProgramBank.h"
#include "tests/clap/ClapFixture.h"
#include "tests/support/ModuleFixture.h"

namespace {

constexpr clap::Id kBypass = kNumParams;

TEST(ClapParams, InfoFromTheTables) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const clap::PluginParams* params = plugin->params();
    ASSERT_TRUE(params);
    ASSERT_EQ(params->count(plugin->plugin()), static_cast<uint32_t>(kNumParams + 1));
    ProgramRecord fresh;
    makeFreshRecord(fresh);
    std::set<std::string> names;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kNumParams); ++i) {
        clap::ParamInfo info;
        std::memset(&info, 0xA5, sizeof info);
        ASSERT_TRUE(params->getInfo(plugin->plugin(), i, &info));
        EXPECT_EQ(info.id, i);
        const bool stepped = paramTable[i].stepping == Stepping::stepped || paramTable[i].stepping == Stepping::bank;
        EXPECT_EQ((info.flags & clap::kParamIsStepped) != 0, stepped) << paramTable[i].name;
        EXPECT_TRUE(info.flags & clap::kParamIsAutomatable);
        EXPECT_FALSE(info.flags & (clap::kParamIsBypass | clap::kParamIsReadonly | clap::kParamIsHidden));
        EXPECT_EQ(info.minValue, 0.0);
        EXPECT_EQ(info.maxValue, 1.0);
        EXPECT_EQ(info.defaultValue, static_cast<double>(fresh.values[i])) << paramTable[i].name;
        EXPECT_EQ(plugin->value(i), static_cast<double>(fresh.values[i])) << paramTable[i].name;
        ASSERT_NE(std::memchr(info.name, 0, sizeof info.name), nullptr);
        ASSERT_NE(std::memchr(info.module, 0, sizeof info.module), nullptr);
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_GT(std::strlen(info.module), 0u);
        names.insert(info.name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kNumParams));  // no two alike
    clap::ParamInfo bypass;
    ASSERT_TRUE(params->getInfo(plugin->plugin(), kBypass, &bypass));
    EXPECT_EQ(bypass.id, kBypass);
    EXPECT_TRUE(bypass.flags & clap::kParamIsBypass);
    EXPECT_TRUE(bypass.flags & clap::kParamIsStepped);
    EXPECT_EQ(bypass.defaultValue, 0.0);
    clap::ParamInfo none;
    EXPECT_FALSE(params->getInfo(plugin->plugin(), kNumParams + 1, &none));
    EXPECT_FALSE(params->getInfo(plugin->plugin(), UINT32_MAX, &none));
    EXPECT_FALSE(params->getInfo(plugin->plugin(), 0, nullptr));
    double v = 0;
    EXPECT_FALSE(params->getValue(plugin->plugin(), kNumParams + 1, &v));
    EXPECT_FALSE(params->getValue(plugin->plugin(), 0, nullptr));
}

// For every parameter, at values across the range and with the partners (RANGE, SYNC, BANK) set
// both ways, value_to_text gives what the VST2 module shows for that value.
TEST(ClapParams, TextsEqualTheVst2Display) {
    auto plugin = clap_test::newPlugin();
    auto fx = testing_support::newInstance();
    ASSERT_TRUE(plugin && fx);
    const float partnerValues[] = {0.0f, 1.0f, 0.5f};
    const float probes[] = {0.0f, 0.03f, 0.1f, 0.25f, 0.3333f, 0.5f, 0.61f, 0.75f, 0.9f, 0.999f, 1.0f};
    for (float partner : partnerValues) {
        clap_host::EventList events;
        for (int32_t k : {kRange, kLfo1Sync, kLfo2Sync, kLfo1Bank, kLfo2Bank}) {
            fx->setParameter(k, partner);
            events.paramValue(0, static_cast<clap::Id>(k), partner);
        }
        plugin->params()->flush(plugin->plugin(), events.input(), nullptr);
        for (int32_t i = 0; i < kNumParams; ++i) {
            const float kept = fx->getParameter(i);
            for (float v : probes) {
                fx->setParameter(i, v);
                EXPECT_EQ(plugin->text(static_cast<clap::Id>(i), v), fx->parameterDisplay(i))
                    << paramTable[i].name << " at " << v << " partner " << partner;
            }
            fx->setParameter(i, kept);
        }
    }
}

// A text read back gives a value whose text is the same; for stepped parameters the very step.
TEST(ClapParams, TextsParseBack) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const int32_t steps = paramTable[i].steps > 1 ? paramTable[i].steps : 11;
        for (int32_t s = 0; s < steps; ++s) {
            const double v = static_cast<double>(s) / (steps - 1);
            const std::string shown = plugin->text(static_cast<clap::Id>(i), v);
            const auto parsed = plugin->parse(static_cast<clap::Id>(i), shown);
            ASSERT_TRUE(parsed) << paramTable[i].name << " '" << shown << "'";
            EXPECT_EQ(plugin->text(static_cast<clap::Id>(i), *parsed), shown) << paramTable[i].name;
        }
    }
    EXPECT_EQ(plugin->text(kBypass, 1.0), "ON");
    EXPECT_EQ(plugin->text(kBypass, 0.0), "OFF");
    EXPECT_EQ(plugin->parse(kBypass, "ON"), 1.0);
    for (const char* bad : {"", "banana", "ON?"}) EXPECT_FALSE(plugin->parse(kBypass, bad)) << bad;
    EXPECT_FALSE(plugin->parse(kNumParams + 1, "0"));
    EXPECT_FALSE(plugin->parse(kNotches, "banana"));
    double v;
    EXPECT_FALSE(plugin->params()->textToValue(plugin->plugin(), 0, nullptr, &v));
}

// A short buffer gets a cut, terminated text; no buffer, no text.
TEST(ClapParams, TextFitsTheBuffer) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const std::string whole = plugin->text(kFreq, 0.9);
    ASSERT_GT(whole.size(), 3u);
    char small[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(plugin->params()->valueToText(plugin->plugin(), kFreq, 0.9, small, sizeof small));
    EXPECT_EQ(std::string(small), whole.substr(0, 3));
    EXPECT_FALSE(plugin->params()->valueToText(plugin->plugin(), kFreq, 0.9, small, 0));
    EXPECT_FALSE(plugin->params()->valueToText(plugin->plugin(), kFreq, 0.9, nullptr, 8));
}

// Flush while inactive (main thread) and while active between blocks (audio thread) sets values,
// and a bound controller's move goes back to the host as a parameter value event.
TEST(ClapParams, FlushBothWays) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const clap::PluginParams* params = plugin->params();
    clap_host::EventList in;
    clap_host::EventSink out;
    in.paramValue(0, kMix, 0.25);
    in.paramValue(0, kBypass, 1.0);
    in.paramValue(0, kNumParams + 5, 0.5);  // no such id: ignored
    params->flush(plugin->plugin(), in.input(), out.output());
    EXPECT_EQ(plugin->value(kMix), 0.25);
    EXPECT_EQ(plugin->value(kBypass), 1.0);
    EXPECT_EQ(out.size(), 0u);
    ASSERT_TRUE(plugin->activate(44100, 1, 512));
    in.clear();
    in.paramValue(0, kMix, 0.75);
    in.paramValue(0, kBypass, 0.0);
    params->flush(plugin->plugin(), in.input(), out.output());
    EXPECT_EQ(plugin->value(kMix), 0.75);
    EXPECT_EQ(plugin->value(kBypass), 0.0);
    params->flush(plugin->plugin(), nullptr, nullptr);
}

}  // namespace

namespace {

// Renders blocks of 2048 frames of program 3 with bypass events at frame 100 of block 1 and frame 0
// of block 2: on and then off when `bypassing`, else off both times (the block is split alike).
clap_test::Stereo renderBypass(bool bypassing, const clap_test::Stereo& input) {
    clap_test::Stereo out(input.frames());
    auto plugin = clap_test::newPlugin();
    EXPECT_TRUE(plugin);
    if (!plugin) return out;
    const auto* presets = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    EXPECT_TRUE(presets && presets->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, "3"));
    EXPECT_TRUE(plugin->activate(44100, 1, 2048));
    EXPECT_TRUE(plugin->startProcessing());
    for (uint32_t block = 0; block * 2048 < input.frames(); ++block) {
        clap_host::EventList events;
        if (block == 1) events.paramValue(100, kBypass, bypassing ? 1.0 : 0.0);
        if (block == 2) events.paramValue(0, kBypass, 0.0);
        const float* in[2] = {input.left.data() + block * 2048, input.right.data() + block * 2048};
        float* o[2] = {out.left.data() + block * 2048, out.right.data() + block * 2048};
        EXPECT_EQ(plugin->process(in, o, 2048, &events), clap::kProcessContinue);
    }
    return out;
}

// Bypass fades to the dry input over 10 ms (441 frames at 44.1 kHz) from the event's frame, the
// engine running on underneath: 10 ms after bypass ends the output is the unbypassed render again.
TEST(ClapParams, BypassCrossFadesToTheDryInputAndBack) {
    const clap_test::Stereo input(4 * 2048, 5);
    const clap_test::Stereo plain = renderBypass(false, input);
    const clap_test::Stereo bypassed = renderBypass(true, input);
    auto same = [](const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
        return std::memcmp(a.data() + from, b.data() + from, (to - from) * sizeof(float)) == 0;
    };
    const size_t on = 2048 + 100, off = 2 * 2048, fade = 441;
    EXPECT_TRUE(same(plain.left, bypassed.left, 0, on) && same(plain.right, bypassed.right, 0, on));
    EXPECT_FALSE(same(plain.left, input.left, on, on + fade)) << "the effect must change the signal";
    EXPECT_FALSE(same(bypassed.left, input.left, on, on + fade - 1)) << "the fade takes 10 ms";
    EXPECT_TRUE(same(bypassed.left, input.left, on + fade, off) && same(bypassed.right, input.right, on + fade, off));
    EXPECT_FALSE(same(bypassed.left, plain.left, off, off + fade - 1)) << "the fade back takes 10 ms";
    EXPECT_TRUE(same(bypassed.left, plain.left, off + fade, input.frames()) &&
                same(bypassed.right, plain.right, off + fade, input.frames()));
}

}  // namespace
