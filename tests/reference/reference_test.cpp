// Renders through the built module and through the second model and requires every output sample
// to agree bit for bit: factory programs, all 96 LFO waves, notches, delays, stereo lock and invert.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/reference/ReferenceModel.h"
#include "tests/support/ModuleFixture.h"

namespace {

constexpr int32_t kBlockSizes[] = {1, 13, 16, 512, 4096};

// The host transports a case can run under.
enum class Clock { Absent, Tempo120, Tempo97, TempoOnly, NegativePosition, NoFlags, Tempo20, Tempo67, ZeroTempo, NegativeTempo, NaNTempo, HugePosition };

struct TransportSetup {
    bool available, tempoValid, ppqValid;
    double tempo, ppq;
};

TransportSetup transportOf(Clock clock) {
    switch (clock) {
    case Clock::Absent: return {false, false, false, 120.0, 0.0};
    case Clock::Tempo120: return {true, true, true, 120.0, 0.0};
    case Clock::Tempo97: return {true, true, true, 97.3, 6.5};
    case Clock::TempoOnly: return {true, true, false, 120.0, 3.3};
    case Clock::NegativePosition: return {true, true, true, 97.3, -1.3};
    case Clock::NoFlags: return {true, false, false, 120.0, 2.0};
    case Clock::Tempo20: return {true, true, true, 20.0, 0.0};
    case Clock::Tempo67: return {true, true, true, 67.2, 0.0};
    case Clock::ZeroTempo: return {true, true, true, 0.0, 5.25};
    case Clock::NegativeTempo: return {true, true, true, -90.0, 3.0};
    case Clock::NaNTempo: return {true, true, true, std::numeric_limits<double>::quiet_NaN(), 1.0};
    case Clock::HugePosition: return {true, true, true, 120.0, 3.0e12};
    }
    return {false, false, false, 0.0, 0.0};
}

const char* clockName(Clock clock) {
    switch (clock) {
    case Clock::Absent: return "NoTime";
    case Clock::Tempo120: return "T120";
    case Clock::Tempo97: return "T97_3";
    case Clock::TempoOnly: return "TempoOnly";
    case Clock::NegativePosition: return "NegPpq";
    case Clock::NoFlags: return "NoFlags";
    case Clock::Tempo20: return "T20";
    case Clock::Tempo67: return "T67_2";
    case Clock::ZeroTempo: return "ZeroTempo";
    case Clock::NegativeTempo: return "NegativeTempo";
    case Clock::NaNTempo: return "NaNTempo";
    case Clock::HugePosition: return "HugePpq";
    }
    return "";
}

// Host calls other than setParameter that a case can make between blocks.
constexpr int32_t kSuspendResume = -1;
constexpr int32_t kNewSampleRate = -2;  // setSampleRate(value) without a resume
constexpr int32_t kNewTempo = -3;       // the host's tempo becomes value
constexpr int32_t kSelectProgram = -4;  // setProgram(value)
constexpr int32_t kSuspendOnly = -5;    // suspend, and processing goes on without a resume

// A host call made between two blocks, at the first block boundary at or after `frame`.
struct Event {
    int32_t frame;
    int32_t index;  // parameter index, or one of the calls above
    float value;
};

struct Case {
    std::string name;
    int32_t program = -1;  // >= 0: select this factory program instead of setting `values`
    float values[kNumParams] = {0.5f, 1.0f, 0, 0, 0.4f, 0, 0, 0, 0, 1.0f, 0.4f, 0,
                                0,    0,    0, 1.0f, 0, 0, 0, 0, 0, 0, 0};
    int32_t blockSize = 512;
    Clock clock = Clock::Absent;
    int32_t frames = 4096;
    uint32_t seed = 1;
    float sampleRate = 44100.0f;
    bool inPlace = false;
    bool nonFinite = false;  // NaN and infinities sprinkled into the input
    bool silent = false;     // all-zero input: only the alternating offset moves the loop
    bool setBeforeResume = false;
    std::vector<Event> events;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Noise plus two sines per channel, with a short silent stretch; NaN and infinities on request.
void makeSignal(const Case& c, std::vector<float>& left, std::vector<float>& right) {
    left.resize(static_cast<size_t>(c.frames));
    right.resize(static_cast<size_t>(c.frames));
    uint32_t noise = 0x2468ACE1u + c.seed;
    for (int32_t i = 0; i < c.frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double n1 = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        noise = noise * 1664525u + 1013904223u;
        const double n2 = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        const double t = static_cast<double>(i) / 44100.0;
        double l = 0.3 * n1 + 0.4 * std::sin(2.0 * M_PI * 440.0 * t) + 0.2 * std::sin(2.0 * M_PI * 3150.0 * t);
        double r = 0.3 * n2 + 0.35 * std::sin(2.0 * M_PI * 97.0 * t) + 0.25 * std::sin(2.0 * M_PI * 7000.0 * t);
        if ((i >= 1500 && i < 1700) || c.silent) l = r = 0.0;  // lets the envelope follower fall
        left[static_cast<size_t>(i)] = static_cast<float>(l);
        right[static_cast<size_t>(i)] = static_cast<float>(r);
        // The right channel's silence is a negative zero, whose sign the dry path must keep.
        if (r == 0.0) right[static_cast<size_t>(i)] = -0.0f;
    }
    if (c.nonFinite) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (int32_t i = 0; i < c.frames; i += 97) {
            left[static_cast<size_t>(i)] = (i / 97) % 3 == 0 ? nan : ((i / 97) % 3 == 1 ? inf : -inf);
            if (i % 2 == 0) right[static_cast<size_t>(i)] = nan;
        }
        left[0] = nan;   // the first input of the first sub-block feeds the envelope follower
        right[16] = inf;
    }
}

struct Rendered {
    std::vector<float> left, right;
    float values[kNumParams] = {};  // the parameters the case ran with, as the module reports them
    std::vector<std::vector<float>> selected;  // the values of each program selected while running
};

// The case through the built module, driven by our host.
Rendered renderModule(const Case& c, const std::vector<float>& inL, const std::vector<float>& inR) {
    Rendered out;
    const std::string seed = std::to_string(c.seed);
    setenv("KELTO_SEED", seed.c_str(), 1);
    auto fx = testing_support::newInstance();
    if (!fx) {
        ADD_FAILURE() << "no instance";
        return out;
    }
    const TransportSetup ts = transportOf(c.clock);
    fx->setSampleRate(c.sampleRate);
    fx->setBlockSize(c.blockSize);
    if (!c.setBeforeResume) fx->resume();
    if (c.program >= 0) fx->setProgram(c.program);
    else
        for (int32_t i = 0; i < kNumParams; ++i) fx->setParameter(i, c.values[i]);
    if (c.setBeforeResume) fx->resume();
    for (int32_t i = 0; i < kNumParams; ++i) out.values[i] = fx->getParameter(i);
    host::Transport& tr = fx->transport();
    tr.available = ts.available;
    tr.tempoValid = ts.tempoValid;
    tr.ppqValid = ts.ppqValid;
    tr.tempo = ts.tempo;
    tr.ppqPos = ts.ppq;
    out.left = inL;
    out.right = inR;
    std::vector<float> bufL(inL), bufR(inR);
    size_t next = 0;
    for (int32_t done = 0; done < c.frames;) {
        while (next < c.events.size() && c.events[next].frame <= done) {
            const Event& e = c.events[next++];
            if (e.index == kSuspendResume) {
                fx->suspend();
                fx->resume();
            } else if (e.index == kNewSampleRate) {
                fx->setSampleRate(e.value);
            } else if (e.index == kNewTempo) {
                tr.tempo = e.value;
            } else if (e.index == kSelectProgram) {
                fx->setProgram(static_cast<VstInt32>(e.value));
                std::vector<float> v(kNumParams);
                for (int32_t i = 0; i < kNumParams; ++i) v[static_cast<size_t>(i)] = fx->getParameter(i);
                out.selected.push_back(v);
            } else if (e.index == kSuspendOnly) {
                fx->suspend();
            } else {
                fx->setParameter(e.index, e.value);
            }
        }
        const int32_t n = std::min(c.blockSize, c.frames - done);
        float* inputs[2] = {bufL.data() + done, bufR.data() + done};
        float* outputs[2] = {c.inPlace ? bufL.data() + done : out.left.data() + done,
                             c.inPlace ? bufR.data() + done : out.right.data() + done};
        fx->process(inputs, outputs, n);
        done += n;
    }
    if (c.inPlace) {
        out.left = bufL;
        out.right = bufR;
    }
    return out;
}

// The same case through the model, with the host's transport advanced exactly as our host does it.
// A factory program's values are the parameter code's business: the model takes them as the module
// reports them after selecting the program (`programValues`).
Rendered renderModel(const Case& c, const std::vector<float>& inL, const std::vector<float>& inR,
                     const Rendered& module) {
    const float* programValues = module.values;
    size_t selected = 0;
    Rendered out;
    out.left.assign(inL.size(), 0.0f);
    out.right.assign(inR.size(), 0.0f);
    reference::Model m(c.seed);
    const TransportSetup ts = transportOf(c.clock);
    m.setSampleRate(c.sampleRate);
    if (!c.setBeforeResume) m.resume();
    for (int32_t i = 0; i < kNumParams; ++i) m.setParameter(i, c.program >= 0 ? programValues[i] : c.values[i]);
    if (c.setBeforeResume) m.resume();
    double ppq = ts.ppq;
    double tempo = ts.tempo;
    double rate = static_cast<double>(c.sampleRate);
    size_t next = 0;
    for (int32_t done = 0; done < c.frames;) {
        while (next < c.events.size() && c.events[next].frame <= done) {
            const Event& e = c.events[next++];
            if (e.index == kSuspendResume) {
                m.suspend();
                m.resume();
            } else if (e.index == kNewSampleRate) {
                m.setSampleRate(e.value);
                rate = static_cast<double>(e.value);
            } else if (e.index == kNewTempo) {
                tempo = e.value;
            } else if (e.index == kSelectProgram) {
                // Program loading sets every parameter in index order.
                if (selected < module.selected.size())
                    for (int32_t i = 0; i < kNumParams; ++i)
                        m.setParameter(i, module.selected[selected][static_cast<size_t>(i)]);
                ++selected;
            } else if (e.index == kSuspendOnly) {
                m.suspend();
            } else {
                m.setParameter(e.index, e.value);
            }
        }
        const int32_t n = std::min(c.blockSize, c.frames - done);
        reference::HostTime time;
        time.available = ts.available;
        time.flags = (ts.tempoValid ? 0x400 : 0) | (ts.ppqValid ? 0x200 : 0);
        time.tempo = tempo;
        time.ppqPos = ppq;
        m.process(inL.data() + done, inR.data() + done, out.left.data() + done, out.right.data() + done, n, time);
        if (ts.tempoValid) ppq += n * tempo / (60.0 * rate);
        done += n;
    }
    return out;
}

uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void expectSameBits(const Case& c, const Rendered& module, const Rendered& model) {
    ASSERT_EQ(module.left.size(), model.left.size());
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float>& a = ch == 0 ? module.left : module.right;
        const std::vector<float>& b = ch == 0 ? model.left : model.right;
        size_t differing = 0, first = a.size();
        for (size_t i = 0; i < a.size(); ++i)
            if (bitsOf(a[i]) != bitsOf(b[i])) {
                if (differing++ == 0) first = i;
            }
        EXPECT_EQ(differing, 0u) << c.name << (ch == 0 ? " left" : " right") << ": first difference at frame "
                                 << first << " (sub-block " << first / 16 << " of its block), module "
                                 << (first < a.size() ? a[first] : 0.0f) << " model "
                                 << (first < b.size() ? b[first] : 0.0f);
    }
}

class AgreesWithModel : public ::testing::TestWithParam<Case> {};

TEST_P(AgreesWithModel, EveryOutputSampleBitForBit) {
    const Case& c = GetParam();
    std::vector<float> inL, inR;
    makeSignal(c, inL, inR);
    const Rendered module = renderModule(c, inL, inR);
    const Rendered model = renderModel(c, inL, inR, module);
    expectSameBits(c, module, model);
    // A case that leaves the output equal to the input would not test the wet path.
    if ((c.values[kMix] > 0.0f || c.program >= 0) && !c.silent) {
        bool changed = false;
        for (size_t i = 0; i < inL.size() && !changed; ++i)
            changed = std::isfinite(inL[i]) && bitsOf(module.left[i]) != bitsOf(inL[i]);
        EXPECT_TRUE(changed) << c.name << ": the module passed the input through unchanged";
    }
    if (c.silent) {
        bool reached = false;
        for (size_t i = 0; i < inL.size() && !reached; ++i) reached = module.left[i] != 0.0f;
        EXPECT_TRUE(reached) << c.name << ": the alternating offset never reached the output";
    }
}

std::string safeName(std::string s) {
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return safeName(info.param.name); }

// Every program at every block size; each program meets both a host with tempo and position and
// one without time information.
std::vector<Case> factoryCases() {
    const Clock clocks[] = {Clock::Absent, Clock::Tempo120};
    std::vector<Case> cases;
    int k = 0;
    for (int32_t program = 0; program < kNumPrograms; ++program)
        for (int32_t block : kBlockSizes) {
            Case c;
            c.program = program;
            c.blockSize = block;
            c.clock = clocks[(program + k) % 2];
            c.frames = block == 1 ? 2048 : 4400;
            c.seed = 1000u + static_cast<uint32_t>(k);
            c.inPlace = (k++ % 3) == 0;
            c.name = "program" + std::to_string(program) + "_block" + std::to_string(block) + "_" + clockName(c.clock);
            cases.push_back(c);
        }
    return cases;
}

// Every wave on LFO 1 (and a different one on LFO 2) at amount 1 and 0.5, synchronised and free.
std::vector<Case> waveCases() {
    const Clock syncClocks[] = {Clock::Tempo120, Clock::Tempo97, Clock::TempoOnly, Clock::NegativePosition,
                                Clock::Absent};
    const Clock freeClocks[] = {Clock::Absent, Clock::Tempo120, Clock::NoFlags};
    std::vector<Case> cases;
    int k = 0;
    for (int wave = 0; wave < 96; ++wave)
        for (float amount : {1.0f, 0.5f})
            for (bool sync : {true, false}) {
                Case c;
                const int other = (wave * 37 + 11) % 96;
                const float bank1 = static_cast<float>(wave / 32) * 0.5f;
                const float bank2 = static_cast<float>(other / 32) * 0.5f;
                c.values[kFreq] = 0.3f + 0.05f * static_cast<float>(k % 9);
                c.values[kMix] = 1.0f;
                c.values[kLfo1Rate] = sync ? (amount == 1.0f ? 1.0f : 0.9f) : 1.0f;
                c.values[kLfo1Amount] = amount;
                c.values[kLfo1Wave] = static_cast<float>(wave % 32) / 31.0f;
                c.values[kLfo1Bank] = bank1;
                c.values[kLfo1Phase] = (k % 4) * 0.125f;
                c.values[kLfo1Sync] = sync ? 1.0f : 0.0f;
                c.values[kLfo2Rate] = sync ? 0.96f : 0.85f;
                c.values[kLfo2Amount] = amount == 1.0f ? 0.5f : 1.0f;
                c.values[kLfo2Wave] = static_cast<float>(other % 32) / 31.0f;
                c.values[kLfo2Bank] = bank2;
                c.values[kLfo2Phase] = 0.3f;
                c.values[kLfo2Sync] = sync ? 1.0f : 0.0f;
                c.values[kRange] = (k % 5 == 2) ? 1.0f : 0.0f;
                c.blockSize = kBlockSizes[k % 5];
                c.clock = sync ? syncClocks[(k / 2) % 5] : freeClocks[(k / 2) % 3];
                c.frames = c.blockSize == 1 ? 3000 : (sync ? 4096 : 4800);
                c.seed = 77u + static_cast<uint32_t>(k) * 7919u;
                c.inPlace = (k % 7) == 3;
                // A wave change mid-run re-seeds the random shapes and switches banks.
                if (k % 3 == 0) c.events.push_back({2600, kLfo1Wave, static_cast<float>((wave + 5) % 32) / 31.0f});
                c.name = "wave" + std::to_string(wave) + (amount == 1.0f ? "_amount1" : "_amountHalf") +
                         (sync ? "_sync_" : "_free_") + clockName(c.clock) + "_block" + std::to_string(c.blockSize);
                ++k;
                cases.push_back(c);
            }
    return cases;
}

Case handPicked(const std::string& name, std::initializer_list<std::pair<int32_t, float>> values, Clock clock,
                int32_t blockSize, int32_t frames = 4800) {
    Case c;
    c.name = name;
    for (const auto& [index, value] : values) c.values[index] = value;
    c.clock = clock;
    c.blockSize = blockSize;
    c.frames = frames;
    c.seed = static_cast<uint32_t>(name.size()) * 2654435761u;
    return c;
}

std::vector<Case> handPickedCases() {
    std::vector<Case> cases;
    // Notches with feedback, tap changes while a fade runs, back to off and on again.
    for (int32_t block : kBlockSizes) {
        Case c = handPicked("notches_feedback_block" + std::to_string(block),
                            {{kFreq, 0.62f}, {kNotches, 0.5f}, {kFeedback, 0.9f}, {kMix, 0.8f}}, Clock::Tempo120,
                            block);
        c.events = {{300, kNotches, 1.0f},  {1200, kNotches, 0.0f}, {2500, kNotches, 0.1f},
                    {2520, kNotches, 0.7f}, {2600, kNotches, 0.9f}};
        cases.push_back(c);
    }
    cases.push_back(handPicked("notches_full_no_time", {{kNotches, 1.0f}, {kFeedback, 0.5f}, {kFreq, 0.4f}},
                               Clock::Absent, 13));
    // Delays at two tempos and several positions, with cross-feed and a length change.
    for (int32_t block : kBlockSizes)
        for (Clock clock : {Clock::Tempo120, Clock::Tempo97, Clock::NegativePosition}) {
            Case c = handPicked(std::string("delay_") + clockName(clock) + "_block" + std::to_string(block),
                                {{kFreq, 0.58f},
                                 {kFeedback, 0.85f},
                                 {kDelayTimeL, 0.0f},
                                 {kDelayTimeR, 2.0f / 23.0f},
                                 {kDelayMix, 0.7f},
                                 {kDelayCrossfade, 0.35f},
                                 {kMix, 0.6f}},
                                clock, block, 6000);
            c.events = {{2000, kDelayTimeL, 1.0f / 23.0f}, {2100, kDelayTimeR, 3.0f / 23.0f},
                        {2200, kDelayTimeL, 4.0f / 23.0f}, {4000, kNewTempo, 131.0f}};
            cases.push_back(c);
        }
    {
        // Four beats at 20 beats per minute exceed the ring and are held at its end.
        Case c = handPicked("delay_held_at_ring_end", {{kFeedback, 1.0f}, {kDelayTimeL, 1.0f}, {kDelayMix, 1.0f}},
                            Clock::Tempo20, 512);
        c.events = {{0, kDelayTimeR, 1.0f}};
        cases.push_back(c);
    }
    // L/R-LOCK with R-INVERT, in both ranges, with different LFOs per channel.
    for (int32_t block : kBlockSizes)
        for (float range : {0.0f, 1.0f}) {
            Case c = handPicked("lock_invert_range" + std::to_string(static_cast<int>(range)) + "_block" +
                                    std::to_string(block),
                                {{kFreq, 0.8f},
                                 {kLrLock, 1.0f},
                                 {kRInvert, 1.0f},
                                 {kRange, range},
                                 {kLfo1Amount, 0.4f},
                                 {kLfo2Amount, 1.0f},
                                 {kLfo2Wave, 8.0f / 31.0f},
                                 {kFeedback, 0.3f}},
                                block % 2 ? Clock::Tempo97 : Clock::Absent, block);
            c.events = {{3000, kLrLock, 0.0f}, {3500, kRInvert, 0.0f}};
            cases.push_back(c);
        }
    // RANGE low, both directions, with the ramp crossing zero.
    for (int32_t block : kBlockSizes) {
        Case c = handPicked("range_low_block" + std::to_string(block), {{kFreq, 0.05f}, {kRange, 0.5f}},
                            Clock::Absent, block);
        c.events = {{2048, kFreq, 0.97f}};
        cases.push_back(c);
    }
    // FREQ at its ends, a partial mix, and suspend/resume in the middle of a run.
    for (int32_t block : kBlockSizes) {
        Case c = handPicked("suspend_resume_block" + std::to_string(block),
                            {{kFreq, 1.0f}, {kMix, 0.45f}, {kFeedback, 0.6f}, {kLfo1Amount, 0.7f},
                             {kLfo1Wave, 11.0f / 31.0f}, {kLfo1Sync, 0.0f}, {kLfo1Rate, 0.9f}},
                            Clock::Tempo97, block);
        c.events = {{1000, kSuspendResume, 0.0f}, {1800, kFreq, 0.0f}, {2900, kSuspendResume, 0.0f}};
        cases.push_back(c);
    }
    // Sync switched on and off while running, at a song position.
    for (int32_t block : kBlockSizes) {
        Case c = handPicked("sync_switching_block" + std::to_string(block),
                            {{kLfo1Amount, 1.0f}, {kLfo1Wave, 13.0f / 31.0f}, {kLfo1Sync, 0.0f}, {kLfo1Rate, 0.7f},
                             {kLfo2Amount, 1.0f}, {kLfo2Wave, 4.0f / 31.0f}, {kLfo2Rate, 0.8f}},
                            Clock::Tempo97, block);
        c.events = {{1024, kLfo1Sync, 1.0f}, {2048, kLfo2Sync, 0.2f}, {3000, kLfo1Rate, 0.95f},
                    {3100, kLfo1Phase, 0.6f}};
        cases.push_back(c);
    }
    // Non-finite input samples are taken as silence.
    for (int32_t block : kBlockSizes) {
        Case c = handPicked("non_finite_input_block" + std::to_string(block),
                            {{kFreq, 0.7f}, {kFeedback, 0.7f}, {kNotches, 0.3f}, {kLfo1Amount, 1.0f},
                             {kLfo1Wave, 1.0f}, {kMix, 0.5f}},
                            Clock::Tempo120, block);
        c.nonFinite = true;
        cases.push_back(c);
    }
    // A random wave chosen in the same sub-block in which a phase offset moves back across the last
    // phase: a re-seed and a wrap at once.
    for (int wave : {11, 12, 43, 44, 45, 46, 47, 48, 63}) {
        Case c = handPicked("reseed_with_wrap_wave" + std::to_string(wave),
                            {{kLfo1Amount, 1.0f}, {kLfo1Sync, 0.0f}, {kLfo1Rate, 1.0f}, {kLfo1Phase, 0.6f},
                             {kLfo1Wave, 3.0f / 31.0f}, {kLfo1Bank, 0.5f}},
                            Clock::Absent, wave % 2 ? 16 : 13, 4000);
        c.events = {{1040, kLfo1Phase, 0.1f},
                    {1040, kLfo1Wave, static_cast<float>(wave % 32) / 31.0f},
                    {1040, kLfo1Bank, wave < 32 ? 0.0f : 0.5f},
                    {2080, kLfo1Phase, 0.05f},
                    {3000, kLfo1Phase, 0.9f}};
        cases.push_back(c);
    }
    // Values outside [0, 1] flow through the formulas; table positions beyond the ends read as 1.
    for (int32_t block : {1, 512}) {
        Case c = handPicked("beyond_range_values_block" + std::to_string(block),
                            {{kFreq, 1.2f}, {kMix, 1.25f}, {kFeedback, 1.1f}, {kLfo1Rate, 1.3f}, {kLfo1Amount, 0.3f},
                             {kLfo1Sync, 1.0f}, {kLfo1Phase, 1.0f}, {kLfo2Rate, -0.2f}, {kLfo2Sync, 0.0f},
                             {kLfo2Amount, 0.5f}, {kDelayTimeL, 1.2f}, {kDelayTimeR, -0.1f}, {kDelayMix, 0.5f},
                             {kDelayCrossfade, 1.4f}},
                            Clock::Tempo97, block);
        cases.push_back(c);
    }
    // Feedback ramped down to zero and back: the loop with and without a feedback path.
    for (int32_t block : {1, 13, 16}) {
        Case c = handPicked("feedback_to_zero_block" + std::to_string(block),
                            {{kFreq, 0.6f}, {kFeedback, 0.5f}, {kDelayMix, 0.3f}}, Clock::Tempo120, block,
                            block == 1 ? 3000 : 9000);
        c.events = {{block == 1 ? 300 : 1000, kFeedback, 0.0f}, {block == 1 ? 1900 : 7000, kFeedback, 0.2f}};
        cases.push_back(c);
    }
    // A low rate whose ring wraps within the run, with a delay held at the ring's end and a rate set
    // without a resume, which only the delay lengths follow.
    {
        // At 1600 Hz the fade step is 1/16, so a fade lands on 1.0 exactly.
        Case c = handPicked("ring_wrap_low_rate",
                            {{kFreq, 0.55f}, {kFeedback, 0.9f}, {kDelayTimeL, 8.0f / 23.0f}, {kDelayTimeR, 1.0f},
                             {kDelayMix, 1.0f}, {kDelayCrossfade, 0.2f}, {kNotches, 0.25f}},
                            Clock::Tempo20, 64, 7000);
        c.sampleRate = 1600.0f;
        c.events = {{3000, kDelayTimeL, 2.0f / 23.0f}, {5000, kNotches, 0.5f}};
        cases.push_back(c);
        // 67.2 beats per minute: a third of a beat is 13125 frames exactly with tempo / 60, one less
        // with the slightly smaller factor the delay lengths use.
        Case e = handPicked("delay_length_factor", {{kFeedback, 0.9f}, {kDelayTimeL, 5.0f / 23.0f}, {kDelayMix, 1.0f}},
                            Clock::Tempo67, 4096, 16000);
        cases.push_back(e);
        Case d = handPicked("rate_set_without_resume", {{kFreq, 0.55f}, {kFeedback, 0.9f}, {kDelayTimeL, 0.2f},
                                                        {kDelayMix, 1.0f}, {kLfo1Amount, 0.5f}},
                            Clock::Tempo120, 16, 6000);
        d.events = {{1000, kNewSampleRate, 48000.0f}, {3000, kDelayTimeL, 0.3f}};
        cases.push_back(d);
    }
    // NaN and infinities set on controls while audio runs, then finite values again.
    for (int32_t block : {1, 16, 512}) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        Case c = handPicked("bad_values_while_running_block" + std::to_string(block),
                            {{kFreq, 0.7f}, {kFeedback, 0.6f}, {kDelayMix, 0.4f}, {kMix, 0.9f}, {kLfo1Amount, 0.5f},
                             {kLfo1Wave, 0.3f}, {kNotches, 0.2f}},
                            Clock::Tempo120, block, 4800);
        // The controls whose reading of such a value involves no conversion to an integer.
        const int32_t indexes[] = {kFreq,  kMix,    kFeedback, kLfo1Phase, kLfo1Sync, kLfo2Phase, kLfo2Sync,
                                   kRange, kRInvert, kLrLock, kDelayMix,  kDelayCrossfade};
        int k = 0;
        for (int32_t index : indexes) {
            c.events.push_back({300 + 60 * k, index, k % 2 ? nan : (k % 4 == 0 ? inf : -inf)});
            c.events.push_back({1500 + 120 * k, index, c.values[index]});
            ++k;
        }
        c.events.push_back({3800, kMix, -inf});
        c.events.push_back({3800, kFreq, nan});
        cases.push_back(c);
    }
    // Programs selected while running, a suspend without a resume, settings made before the first
    // resume at another rate.
    for (int32_t block : {1, 13, 512}) {
        Case c = handPicked("programs_while_running_block" + std::to_string(block), {{kFreq, 0.4f}},
                            Clock::Tempo97, block, 4800);
        c.program = 5;
        c.events = {{700, kSelectProgram, 7.0f}, {1900, kSelectProgram, 12.0f}, {2600, kSuspendOnly, 0.0f},
                    {3300, kSelectProgram, 30.0f}, {4000, kSuspendResume, 0.0f}};
        cases.push_back(c);
    }
    {
        Case c = handPicked("set_before_resume", {{kFreq, 0.35f}, {kLfo1Sync, 0.0f}, {kLfo1Rate, 0.8f},
                                                  {kLfo1Amount, 0.6f}, {kLfo2Amount, 0.8f}, {kLfo2Wave, 0.5f},
                                                  {kFeedback, 0.4f}},
                            Clock::Absent, 64, 4800);
        c.sampleRate = 48000.0f;
        c.setBeforeResume = true;
        cases.push_back(c);
    }
    // Host times no host should report: zero, negative and NaN tempos, a far song position.
    for (Clock clock : {Clock::ZeroTempo, Clock::NegativeTempo, Clock::NaNTempo, Clock::HugePosition}) {
        Case c = handPicked(std::string("odd_time_") + clockName(clock),
                            {{kFreq, 0.6f}, {kFeedback, 0.7f}, {kDelayMix, 0.6f}, {kLfo1Amount, 1.0f},
                             {kLfo1Rate, 1.0f}, {kLfo2Amount, 0.7f}, {kLfo2Wave, 20.0f / 31.0f}, {kLfo2Rate, 0.7f},
                             {kDelayTimeL, 2.0f / 23.0f}},
                            clock, 16, 4800);
        cases.push_back(c);
    }
    // A loop gain far above 1 drives the loop past the double range; then the gain returns to 0.
    for (int32_t block : {1, 16, 512}) {
        Case c = handPicked("runaway_loop_block" + std::to_string(block),
                            {{kFreq, 0.6f}, {kFeedback, 1.0e6f}, {kNotches, 0.3f}, {kDelayMix, 0.5f}},
                            Clock::Tempo120, block, block == 1 ? 3000 : 9000);
        c.events = {{block == 1 ? 700 : 2000, kFeedback, 0.0f}, {block == 1 ? 1500 : 4500, kNotches, 0.0f}};
        cases.push_back(c);
    }
    // Silent input: the output is the alternating offset passed through the loop, far below audibility
    // but exactly defined.
    for (int32_t block : kBlockSizes) {
        Case c = handPicked("silence_block" + std::to_string(block),
                            {{kFreq, 0.75f}, {kFeedback, 0.6f}, {kNotches, 0.2f}, {kDelayMix, 0.4f},
                             {kLfo1Amount, 0.8f}, {kLfo1Wave, 0.5f}},
                            Clock::Tempo120, block, 3000);
        c.silent = true;
        cases.push_back(c);
        Case plain = handPicked("silence_plain_block" + std::to_string(block), {{kFreq, 0.5f}}, Clock::Absent, block,
                                3000);
        plain.silent = true;
        cases.push_back(plain);
    }
    // Other sample rates: coefficients, increments and ring lengths follow the rate.
    for (float rate : {48000.0f, 96000.0f, 22050.0f}) {
        Case c = handPicked("rate" + std::to_string(static_cast<int>(rate)),
                            {{kFreq, 0.66f}, {kNotches, 0.4f}, {kFeedback, 0.8f}, {kDelayTimeL, 0.1f},
                             {kDelayMix, 0.5f}, {kLfo1Amount, 0.6f}, {kLfo1Wave, 20.0f / 31.0f}},
                            Clock::Tempo97, 64);
        c.sampleRate = rate;
        cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FactoryPrograms, AgreesWithModel, ::testing::ValuesIn(factoryCases()), caseName);
INSTANTIATE_TEST_SUITE_P(LfoWaves, AgreesWithModel, ::testing::ValuesIn(waveCases()), caseName);
INSTANTIATE_TEST_SUITE_P(HandPicked, AgreesWithModel, ::testing::ValuesIn(handPickedCases()), caseName);

}  // namespace
