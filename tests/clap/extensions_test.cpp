// The small extensions: audio and note ports, latency, tail, and the calls the host's thread check refuses off the main thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"

namespace {

TEST(ClapPorts, OneStereoPairInPlace) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const auto* ports = plugin->extension<clap::PluginAudioPorts>(clap::kExtAudioPorts);
    ASSERT_TRUE(ports);
    for (bool input : {true, false}) {
        ASSERT_EQ(ports->count(plugin->plugin(), input), 1u);
        clap::AudioPortInfo info;
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(ports->get(plugin->plugin(), 0, input, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_EQ(info.channelCount, 2u);
        EXPECT_EQ(info.flags, static_cast<uint32_t>(clap::kAudioPortIsMain));  // 32-bit only
        EXPECT_STREQ(info.portType, clap::kPortStereo);
        EXPECT_EQ(info.inPlacePair, 0u);
        ASSERT_NE(std::memchr(info.name, 0, sizeof info.name), nullptr);
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_FALSE(ports->get(plugin->plugin(), 1, input, &info));
        EXPECT_FALSE(ports->get(plugin->plugin(), 0, input, nullptr));
    }
}

TEST(ClapPorts, OneMidiNoteInput) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const auto* ports = plugin->extension<clap::PluginNotePorts>(clap::kExtNotePorts);
    ASSERT_TRUE(ports);
    EXPECT_EQ(ports->count(plugin->plugin(), false), 0u);
    ASSERT_EQ(ports->count(plugin->plugin(), true), 1u);
    clap::NotePortInfo info;
    ASSERT_TRUE(ports->get(plugin->plugin(), 0, true, &info));
    EXPECT_TRUE(info.supportedDialects & clap::kNoteDialectMidi);
    EXPECT_EQ(info.preferredDialect, static_cast<uint32_t>(clap::kNoteDialectMidi));
    EXPECT_FALSE(ports->get(plugin->plugin(), 0, false, &info));
    EXPECT_FALSE(ports->get(plugin->plugin(), 1, true, &info));
}

// No latency ever; the tail is endless exactly while the feedback loop can ring on: FEEDBACK's
// value, or the engine's loop gain while it ramps down after FEEDBACK went to 0. The delay mix
// alone rings for no longer than the delay.
TEST(ClapTail, FollowsWhatCanRingOn) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin && plugin->activate(44100, 1, 4096));
    ASSERT_TRUE(plugin->startProcessing());
    const auto* latency = plugin->extension<clap::PluginLatency>(clap::kExtLatency);
    const auto* tail = plugin->extension<clap::PluginTail>(clap::kExtTail);
    ASSERT_TRUE(latency && tail);
    struct Step {
        int32_t index;
        double value;
        uint32_t blocks;  // of 4096 frames, played after the value
        uint32_t tail;
    };
    const Step steps[] = {
        {kFeedback, 0.0, 0, 0},
        {kDelayMix, 0.8, 1, 0},
        {kFeedback, 0.4, 0, clap::kTailInfinite},
        {kFeedback, 0.0, 0, 0},                    // nothing ramped up yet
        {kFeedback, 0.5, 3, clap::kTailInfinite},  // the loop's gain up
        {kFeedback, 0.0, 0, clap::kTailInfinite},  // still there, ramping down
        {kFeedback, 0.0, 3, 0},                    // down after the ramp's 4096 frames
    };
    for (const Step& s : steps) {
        clap_host::EventList events;
        events.paramValue(0, static_cast<clap::Id>(s.index), s.value);
        clap_test::processBlock(*plugin, &events, 1);
        for (uint32_t b = 0; b < s.blocks; ++b) clap_test::processBlock(*plugin, nullptr, 4096);
        EXPECT_EQ(tail->get(plugin->plugin()), s.tail) << s.index << " = " << s.value << " then " << s.blocks;
        EXPECT_EQ(latency->get(plugin->plugin()), 0u);
    }
}

// With the host's thread check, state and presets answer only on the main thread; without it,
// the plug-in cannot tell and answers.
TEST(ClapThreadCheck, MainThreadCallsRefusedElsewhere) {
    for (bool check : {true, false}) {
        clap_host::HostOptions options;
        options.threadCheck = check;
        auto plugin = clap_test::newPlugin(options);
        ASSERT_TRUE(plugin);
        const auto* presets = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
        bool saved = false, loaded = false, activated = false;
        clap_host::MemoryStream out;
        std::thread other([&] {
            saved = plugin->save(out);
            loaded = presets->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, "2");
            activated = plugin->plugin()->activate(plugin->plugin(), 44100, 1, 64);
        });
        other.join();
        EXPECT_EQ(saved, !check);
        EXPECT_EQ(loaded, !check);
        EXPECT_EQ(activated, !check);
        clap_host::MemoryStream here;
        EXPECT_TRUE(plugin->save(here));
    }
}

}  // namespace
