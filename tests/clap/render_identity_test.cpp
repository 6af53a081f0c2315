// Renders through Kelto.clap against the VST2 module Kelto.so: the same host input, events at the same frames, the same bits out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"
#include "tests/midi/ConfigFolder.h"
#include "tests/support/ModuleFixture.h"

namespace {

using clap_host::EventList;

struct Change {
    uint32_t frame;  // from the start of the render
    int32_t index;   // a table parameter
    float value;
};

struct Midi {
    uint32_t frame;
    uint8_t status, data1, data2;
};

enum class Time { none, tempoOnly, playing, stopped };

struct Case {
    const char* name;
    double rate;
    uint32_t block;
    size_t frames;
    int32_t program;  // -1: the fresh record
    std::vector<Change> changes;
    std::vector<Midi> midi;
    Time time = Time::none;
    double tempo = 120.0;
    double startQuarters = 0.0;
    bool inPlace = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct Render {
    std::vector<float> left, right;
};

// The song position at the block's start as a CLAP host gives it, and at `offset` frames into the
// block as the shell reports a span starting there.
double gridQuarters(double quarters) {
    return static_cast<double>(clap_host::beatTimeOf(quarters)) / clap::kBeatTimeFactor;
}

double spanQuarters(const Case& c, double blockGrid, uint32_t offset) {
    if (c.time != Time::playing || offset == 0) return blockGrid;
    return blockGrid + static_cast<double>(offset) * c.tempo / (60.0 * c.rate);
}

// Split points inside [begin, end): every frame where a change or a message takes effect.
std::vector<uint32_t> cuts(const Case& c, uint32_t begin, uint32_t end) {
    std::vector<uint32_t> at;
    for (const Change& change : c.changes)
        if (change.frame > begin && change.frame < end) at.push_back(change.frame);
    for (const Midi& m : c.midi)
        if (m.frame > begin && m.frame < end) at.push_back(m.frame);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

// The VST2 side: setParameter and MIDI between processReplacing calls at the events' frames, the
// changes of one frame in index order; the transport set for each call as the CLAP side reports it.
Render renderVst2(const Case& c, const clap_test::Stereo& input) {
    auto fx = testing_support::newInstance();
    EXPECT_TRUE(fx);
    Render out{std::vector<float>(input.frames()), std::vector<float>(input.frames())};
    if (!fx) return out;
    fx->setSampleRate(static_cast<float>(c.rate));
    fx->setBlockSize(static_cast<VstInt32>(c.block));
    if (c.program >= 0) fx->setProgram(c.program);
    fx->resume();
    host::Transport& transport = fx->transport();
    transport.available = c.time != Time::none;
    transport.tempoValid = c.time != Time::none;
    transport.ppqValid = c.time == Time::playing || c.time == Time::stopped;
    transport.playing = c.time == Time::playing;
    transport.tempo = c.tempo;
    transport.sampleRate = c.rate;

    auto applyAt = [&](uint32_t frame) {
        for (const Midi& m : c.midi)
            if (m.frame == frame) fx->sendMidi(m.status, m.data1, m.data2);
        std::vector<Change> now;
        for (const Change& change : c.changes)
            if (change.frame == frame) now.push_back(change);
        std::stable_sort(now.begin(), now.end(), [](const Change& a, const Change& b) { return a.index < b.index; });
        // The last value of an index wins, as the CLAP shell keeps one per id.
        for (size_t i = 0; i < now.size(); ++i)
            if (i + 1 == now.size() || now[i + 1].index != now[i].index) fx->setParameter(now[i].index, now[i].value);
    };

    double quarters = c.startQuarters;
    for (uint32_t begin = 0; begin < input.frames(); begin += c.block) {
        const uint32_t end = std::min<uint32_t>(begin + c.block, static_cast<uint32_t>(input.frames()));
        const double grid = gridQuarters(quarters);
        std::vector<uint32_t> points = cuts(c, begin, end);
        points.push_back(end);
        uint32_t from = begin;
        applyAt(begin);
        for (uint32_t to : points) {
            transport.ppqPos = spanQuarters(c, grid, from - begin);
            float* ins[2] = {const_cast<float*>(input.left.data()) + from, const_cast<float*>(input.right.data()) + from};
            float* outs[2] = {out.left.data() + from, out.right.data() + from};
            fx->process(ins, outs, static_cast<VstInt32>(to - from));
            if (to < end) applyAt(to);
            from = to;
        }
        if (c.time == Time::playing) quarters += static_cast<double>(end - begin) * c.tempo / (60.0 * c.rate);
    }
    return out;
}

// The CLAP side: one process call per host block, the events in its list at their offsets.
Render renderClap(const Case& c, const clap_test::Stereo& input) {
    auto plugin = clap_test::newPlugin();
    EXPECT_TRUE(plugin);
    Render out{input.left, input.right};
    if (!plugin) return out;
    if (c.program >= 0) {
        const auto* presets = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
        EXPECT_TRUE(presets && presets->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr,
                                                     std::to_string(c.program).c_str()));
    }
    EXPECT_TRUE(plugin->activate(c.rate, 1, c.block));
    EXPECT_TRUE(plugin->startProcessing());
    if (!c.inPlace) std::fill(out.left.begin(), out.left.end(), 0.0f), std::fill(out.right.begin(), out.right.end(), 0.0f);

    double quarters = c.startQuarters;
    EventList events;
    for (uint32_t begin = 0; begin < input.frames(); begin += c.block) {
        const uint32_t end = std::min<uint32_t>(begin + c.block, static_cast<uint32_t>(input.frames()));
        events.clear();
        // Sorted by time as hosts send them; one frame's events in the order the case lists them.
        for (uint32_t frame = begin; frame < end; ++frame) {
            for (const Midi& m : c.midi)
                if (m.frame == frame) events.midi(frame - begin, m.status, m.data1, m.data2);
            for (const Change& change : c.changes)
                if (change.frame == frame) events.paramValue(frame - begin, change.index, change.value);
        }
        std::optional<clap::EventTransport> transport;
        if (c.time != Time::none) {
            const bool positioned = c.time == Time::playing || c.time == Time::stopped;
            transport = clap_host::transportEvent(c.tempo, positioned ? std::optional<double>(quarters) : std::nullopt,
                                                  c.time == Time::playing);
        }
        const float* ins[2] = {(c.inPlace ? out.left.data() : input.left.data()) + begin,
                               (c.inPlace ? out.right.data() : input.right.data()) + begin};
        float* outs[2] = {out.left.data() + begin, out.right.data() + begin};
        EXPECT_EQ(plugin->process(ins, outs, end - begin, &events, nullptr, transport ? &*transport : nullptr),
                  clap::kProcessContinue);
        if (c.time == Time::playing) quarters += static_cast<double>(end - begin) * c.tempo / (60.0 * c.rate);
    }
    plugin->stopProcessing();
    return out;
}

void expectSameBits(const Render& a, const Render& b) {
    ASSERT_EQ(a.left.size(), b.left.size());
    size_t differing = 0, first = SIZE_MAX;
    for (size_t i = 0; i < a.left.size(); ++i) {
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first differing frame " << first;
}

// A render that never moves says nothing about equality.
void expectSound(const Render& r) {
    double energy = 0.0;
    for (size_t i = 0; i < r.left.size(); ++i) energy += double(r.left[i]) * r.left[i] + double(r.right[i]) * r.right[i];
    EXPECT_GT(energy, 1.0);
}

// Every frame of a 64-frame block gets a FREQ change; the NOTCHES and MIX changes land between blocks.
std::vector<Change> everyOffset() {
    std::vector<Change> changes;
    for (uint32_t f = 0; f < 64; ++f) changes.push_back({4096 + f, kFreq, static_cast<float>(f) / 63.0f});
    changes.push_back({8192, kNotches, 0.5f});
    changes.push_back({8192, kMix, 0.7f});
    return changes;
}

const std::vector<Change> kSweep = {
    {0, kFreq, 0.8f},          {1000, kFeedback, 0.6f}, {1000, kDelayMix, 0.5f}, {2047, kLfo1Amount, 0.5f},
    {2048, kLfo1Sync, 0.0f},   {5000, kRange, 1.0f},    {7001, kLrLock, 1.0f},   {9000, kDelayTimeL, 0.3f},
    {9000, kFreq, 0.2f},       {9000, kFreq, 0.9f},     {12000, kLfo2Wave, 0.7f}, {12000, kLfo2Bank, 1.0f},
    {15001, kRInvert, 1.0f},   {17000, kNotches, 1.0f},
};

const std::vector<Case> kCases = {
    {"fresh_512", 44100, 512, 20000, -1, {}, {}},
    {"fresh_block_1", 48000, 1, 3000, -1, {{700, kFreq, 0.9f}}, {}},
    {"sweep_64", 44100, 64, 20000, -1, kSweep, {}},
    {"sweep_8192", 96000, 8192, 40000, -1, kSweep, {}},
    {"sweep_odd_block_in_place", 44100, 333, 20000, -1, kSweep, {}, Time::none, 120, 0, true},
    {"every_offset", 44100, 64, 12000, -1, everyOffset(), {}},
    {"program_7_tempo", 48000, 256, 30000, 7, {}, {}, Time::tempoOnly, 97.0},
    {"program_3_playing", 44100, 500, 30000, 3, kSweep, {}, Time::playing, 133.0, 1.3},
    {"program_21_stopped", 44100, 1024, 20000, 21, {}, {}, Time::stopped, 140.0, 7.77},
    {"program_12_playing_1024", 192000, 1024, 50000, 12, {}, {}, Time::playing, 174.0, 0.1},
};

class RenderIdentity : public ::testing::TestWithParam<Case> {};

TEST_P(RenderIdentity, ClapEqualsVst2BitForBit) {
    const Case& c = GetParam();
    const clap_test::Stereo input(c.frames);
    const Render vst2 = renderVst2(c, input);
    const Render clap = renderClap(c, input);
    expectSound(vst2);
    expectSameBits(vst2, clap);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderIdentity, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Controllers bound in the per-user file move their parameters in both formats alike. The file is
// in a folder of the test's own, which no other test's instances write back into.
class BoundControllers : public ::testing::Test {
protected:
    void SetUp() override {
        // The mod wheel drives FREQ, the volume controller FEEDBACK.
        folder.writeData(midi_test::fileBytes(midi_test::Bytes(midi_test::kLeading, 0),
                                              midi_test::mapWith({{1, 32 + kFreq}, {7, 32 + kFeedback}})));
    }
    midi_test::ConfigFolder folder;
};

TEST_F(BoundControllers, ControlChangesRenderAsInVst2) {
    Case c{"midi", 44100, 256, 20000, -1, {{3000, kDelayMix, 0.4f}},
           {{100, 0xB0, 1, 100}, {3000, 0xB5, 7, 90}, {3000, 0xB0, 1, 20}, {9999, 0xBF, 1, 127}, {12000, 0x90, 1, 64}}};
    const clap_test::Stereo input(c.frames);
    const Render vst2 = renderVst2(c, input);
    const Render clap = renderClap(c, input);
    expectSound(vst2);
    expectSameBits(vst2, clap);
}

}  // namespace

namespace {

// A bound controller's move reaches the host as a parameter value event at the message's frame,
// from process and from flush; unbound controllers and other messages send nothing.
TEST_F(BoundControllers, MovesGoOutAsParameterEvents) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin && plugin->activate(44100, 1, 256));
    clap_test::Stereo signal(256);
    const float* in[2] = {signal.left.data(), signal.right.data()};
    float* out[2] = {signal.left.data(), signal.right.data()};
    EventList events;
    events.midi(10, 0xB3, 1, 127);
    events.midi(20, 0xB0, 2, 64);   // unbound
    events.midi(30, 0x90, 1, 100);  // a note: not a control change
    events.midi(40, 0xB0, 7, 64);
    clap_host::EventSink sink;
    plugin->process(in, out, 256, &events, &sink);
    const auto sent = sink.paramValues();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].paramId, static_cast<clap::Id>(kFreq));
    EXPECT_EQ(sent[0].header.time, 10u);
    EXPECT_EQ(sent[0].value, 1.0);
    EXPECT_EQ(sent[1].paramId, static_cast<clap::Id>(kFeedback));
    EXPECT_EQ(sent[1].header.time, 40u);
    EXPECT_EQ(sent[1].value, static_cast<double>(plugin->value(kFeedback)));
    EXPECT_GT(sent[1].value, 0.5);
    EXPECT_LT(sent[1].value, 0.51);

    plugin->deactivate();
    events.clear();
    events.midi(0, 0xB0, 1, 0);
    sink.clear();
    plugin->params()->flush(plugin->plugin(), events.input(), sink.output());
    ASSERT_EQ(sink.paramValues().size(), 1u);
    EXPECT_EQ(sink.paramValues()[0].value, 0.0);
    EXPECT_EQ(plugin->value(kFreq), 0.0);
}

}  // namespace
