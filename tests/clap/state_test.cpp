// The state extension: round trips through streams that move few bytes per call, and damaged or failing streams refused with nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"

namespace {

using clap_host::MemoryStream;

// Saves and loads plugin state through in-memory streams and checks that a load takes over
// everything or nothing. edited() supplies a source that differs from a fresh instance, and a
// MemoryStream sets how many bytes move per call and which call fails. Parameters are compared
// through values(), while comparing the bytes of a second save also covers state that is not a
// parameter. The damage cases alter a copy of a good save, and the stream error test fails one
// call after another.
std::vector<double> values(const clap_host::HostedPlugin& plugin) {
    std::vector<double> all;
    for (clap::Id id = 0; id < static_cast<clap::Id>(kNumParams); ++id) all.push_back(plugin.value(id));
    return all;
}

// An instance moved away from its fresh values, program 5 selected and then edited.
std::unique_ptr<clap_host::HostedPlugin> edited() {
    auto plugin = clap_test::newPlugin();
    if (!plugin) return plugin;
    const auto* presets = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    // Loaded before the edits, because the program sets the parameters and would overwrite them.
    presets->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, "5");
    clap_host::EventList events;
    events.paramValue(0, kFreq, 0.123);
    events.paramValue(0, kNotches, 0.75);
    events.paramValue(0, kLfo2Bank, 0.6);  // stored quantised
    // The instance is not activated, so the events go in through flush instead of process.
    plugin->params()->flush(plugin->plugin(), events.input(), nullptr);
    return plugin;
}

class ClapStateChunks : public ::testing::TestWithParam<size_t> {};

TEST_P(ClapStateChunks, RoundTrip) {
    auto source = edited();
    ASSERT_TRUE(source);
    MemoryStream saved;
    saved.chunk = GetParam();
    ASSERT_TRUE(source->save(saved));
    EXPECT_GT(saved.bytes.size(), 0u);

    auto target = clap_test::newPlugin();
    ASSERT_TRUE(target);
    // Without this difference a load that did nothing would pass the comparison below.
    ASSERT_NE(values(*target), values(*source));
    MemoryStream loading;
    // A second stream reads from the start and leaves the saved bytes untouched for the last
    // comparison.
    loading.bytes = saved.bytes;
    loading.chunk = GetParam();
    ASSERT_TRUE(target->load(loading));
    EXPECT_EQ(values(*target), values(*source));
    EXPECT_GE(target->log.rescans, 1);
    // Saving again gives the same bytes: the programs and names came along too.
    MemoryStream again;
    ASSERT_TRUE(target->save(again));
    EXPECT_EQ(again.bytes, saved.bytes);
}

// One byte per call splits every wider field, and 3 and 7 end calls off the four-byte boundaries;
// SIZE_MAX sets no practical limit.
INSTANTIATE_TEST_SUITE_P(Chunks, ClapStateChunks, ::testing::Values(1, 3, 7, 64, 1000, SIZE_MAX));

struct Damage {
    const char* name;
    // Edits the saved bytes in place; a lambda without captures converts to this plain pointer.
    void (*apply)(std::vector<uint8_t>& bytes);
};

const Damage kDamages[] = {
    {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
    {"cut_to_4", [](std::vector<uint8_t>& b) { b.resize(4); }},
    {"cut_by_1", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    {"one_more", [](std::vector<uint8_t>& b) { b.push_back(0); }},
    {"twice", [](std::vector<uint8_t>& b) { b.insert(b.end(), b.begin(), b.end()); }},
    {"foreign_magic", [](std::vector<uint8_t>& b) { b[0] ^= 0x20; }},
    {"newer_version", [](std::vector<uint8_t>& b) { b[4] = 0xFF; }},
    {"nan_value", [](std::vector<uint8_t>& b) {
         const uint32_t nan = 0x7FC00000u;
         // Parameter values start at byte 8, four bytes each, so this replaces the first one with
         // a quiet NaN.
         std::memcpy(b.data() + 8, &nan, 4);
     }},
    {"program_out_of_range", [](std::vector<uint8_t>& b) {
         const uint32_t program = 32;
         // The program number follows the values: with 23 parameters that is byte 8 + 92 = 100.
         // The value 32 is one past the last program, 31.
         std::memcpy(b.data() + 8 + 4 * kNumParams, &program, 4);
     }},
};

class ClapStateDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ClapStateDamage, RefusedAndNothingChanged) {
    auto source = edited();
    ASSERT_TRUE(source);
    MemoryStream saved;
    ASSERT_TRUE(source->save(saved));
    auto target = clap_test::newPlugin();
    ASSERT_TRUE(target);
    MemoryStream before;
    ASSERT_TRUE(target->save(before));
    MemoryStream damaged;
    damaged.bytes = saved.bytes;
    GetParam().apply(damaged.bytes);
    // Five bytes per call spreads the load over several reads, so a fault near the end shows up
    // after earlier data has already arrived.
    damaged.chunk = 5;
    EXPECT_FALSE(target->load(damaged));
    MemoryStream after;
    ASSERT_TRUE(target->save(after));
    // Compares whole saves, since values() alone would miss a changed program or name.
    EXPECT_EQ(after.bytes, before.bytes);
    // A refused load must not tell the host that values changed.
    EXPECT_EQ(target->log.rescans, 0);
}

INSTANTIATE_TEST_SUITE_P(Damages, ClapStateDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A stream error at any call ends the save or load as failed; a failed load changes nothing.
TEST(ClapState, StreamErrorsAtEveryCall) {
    auto source = edited();
    ASSERT_TRUE(source);
    MemoryStream saved;
    saved.chunk = 1000;
    ASSERT_TRUE(source->save(saved));
    const size_t calls = saved.calls;
    // More than one call is needed, so that some failures come after part of the data has moved.
    ASSERT_GT(calls, 1u);
    // failAt counts from 0: if the good save took 3 calls, the loop fails the first, second and
    // third in turn.
    for (size_t failAt = 0; failAt < calls; ++failAt) {
        MemoryStream out;
        out.chunk = 1000;
        out.failAt = failAt;
        EXPECT_FALSE(source->save(out)) << failAt;

        auto target = clap_test::newPlugin();
        MemoryStream in;
        in.bytes = saved.bytes;
        in.chunk = 1000;
        in.failAt = failAt;
        const auto fresh = values(*target);
        EXPECT_FALSE(target->load(in)) << failAt;
        EXPECT_EQ(values(*target), fresh);
    }
    // Calls the extension directly, because the helpers take a stream object and could not pass
    // null.
    EXPECT_FALSE(source->state()->save(source->plugin(), nullptr));
    EXPECT_FALSE(source->state()->load(source->plugin(), nullptr));
}

// A stream that takes nothing (answers 0) cannot be waited on for ever.
TEST(ClapState, StreamTakingNothingFails) {
    auto source = clap_test::newPlugin();
    ASSERT_TRUE(source);
    MemoryStream none;
    none.chunk = 0;
    // A save that kept retrying would hang here instead of returning false.
    EXPECT_FALSE(source->save(none));
}

}  // namespace
