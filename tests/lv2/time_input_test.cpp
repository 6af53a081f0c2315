// The time input: a position there, or on both inputs, carries the host's tempo and song position as on the control input.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/lv2/DualRender.h"

namespace {

using namespace lv2_test;

class TimeInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "31", 1); }
    void SetUp() override { bindControllers(folder); }
    midi_test::ConfigFolder folder;
};

struct InputCase {
    int program;  // tempo-locked LFOs or delays
    uint32_t blockSize;
    TransportKind transport;
    PositionInput input;
};

class TimeInputRenders : public TimeInput, public ::testing::WithParamInterface<InputCase> {};

// The VST2 module with the same host time renders the same samples.
TEST_P(TimeInputRenders, AsTheVst2ModuleWithTheSameHostTime) {
    Script script;
    script.program = GetParam().program;
    script.blockSize = GetParam().blockSize;
    script.transport = GetParam().transport;
    script.positionInput = GetParam().input;
    const Stereo vst = renderVst(script);
    Script timeless = script;
    timeless.transport = TransportKind::none;
    ASSERT_NE(firstDifference(vst, renderVst(timeless)), -1) << "the host's time matters for this program";
    EXPECT_EQ(firstDifference(vst, renderLv2(script)), -1);
}

std::vector<InputCase> inputCases() {
    std::vector<InputCase> cases;
    for (int program : {4, 5, 20})  // "Shift With Fdbk delays", "32-Bar Sweep", and one more
        for (uint32_t block : {64u, 1000u})
            for (TransportKind t : {TransportKind::everyBlock, TransportKind::firstBlockOnly})
                for (PositionInput input : {PositionInput::time, PositionInput::both})
                    cases.push_back({program, block, t, input});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TempoLockedPrograms, TimeInputRenders, ::testing::ValuesIn(inputCases()),
                         [](const ::testing::TestParamInfo<InputCase>& info) {
                             const InputCase& c = info.param;
                             return "Program" + std::to_string(c.program + 1) + "Blocks" + std::to_string(c.blockSize) +
                                    (c.transport == TransportKind::everyBlock ? "EveryBlock" : "Once") +
                                    (c.input == PositionInput::time ? "OnTheTimeInput" : "OnBothInputs");
                         });

// Two positions in one block, one per input: the later stamped one counts, whichever input it
// came on, and the earlier is as if it had not been sent.
TEST_F(TimeInput, OfTwoPositionsTheLaterStampedCountsWhicheverInput) {
    Script script;
    script.program = 5;
    script.blockSize = 512;
    const auto once = [](auto send) {
        return [send](Instance& i, uint32_t block) {
            if (block == 0) send(i);
        };
    };
    for (Instance::Input later : {Instance::Input::control, Instance::Input::time}) {
        const Instance::Input earlier = later == Instance::Input::time ? Instance::Input::control : Instance::Input::time;
        SCOPED_TRACE(later == Instance::Input::time ? "later on the time input" : "later on the control input");
        Instance alone(script.rate), both(script.rate), wrong(script.rate);
        for (Instance* fx : {&alone, &both, &wrong}) {
            ASSERT_TRUE(fx->ok());
            fx->activate();
            fx->applyPreset(presetUri(script.program));
        }
        const Stereo expected = renderWith(alone, script, once([&](Instance& i) {
                                               i.position(120.0, 9.0, 1.0f, 200, later);
                                           }));
        const Stereo out = renderWith(both, script, once([&](Instance& i) {
                                          i.position(97.0, 2.5, 1.0f, 0, earlier);
                                          i.position(120.0, 9.0, 1.0f, 200, later);
                                      }));
        EXPECT_EQ(firstDifference(expected, out), -1);
        const Stereo earlierOnly = renderWith(wrong, script, once([&](Instance& i) {
                                                  i.position(97.0, 2.5, 1.0f, 0, earlier);
                                              }));
        EXPECT_NE(firstDifference(expected, earlierOnly), -1) << "the two positions must differ in effect";
    }
}

// Objects other than positions on the time input are passed over: MIDI and UI messages there do
// nothing.
TEST_F(TimeInput, TakesNothingButPositions) {
    Script script;
    script.program = 7;
    script.blockSize = 300;
    Instance reference(script.rate), fx(script.rate);
    for (Instance* i : {&reference, &fx}) {
        ASSERT_TRUE(i->ok());
        i->activate();
        i->applyPreset(presetUri(script.program));
    }
    const Stereo expected = renderWith(reference, script);
    const Stereo out = renderWith(fx, script, [](Instance& i, uint32_t block) {
        if (block != 2) return;
        LV2_Atom_Forge& forge = i.timeForge();
        const uint8_t cc[3] = {0xB0, 1, 127};  // a bound controller
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_atom(&forge, 3, i.urid(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, cc, 3);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, i.urid(KELTO__LearnAim));
        lv2_atom_forge_key(&forge, i.urid(KELTO__index));
        lv2_atom_forge_int(&forge, kFreq);
        lv2_atom_forge_key(&forge, i.urid(KELTO__value));
        lv2_atom_forge_float(&forge, 0.9f);
        lv2_atom_forge_pop(&forge, &object);
    });
    EXPECT_EQ(firstDifference(expected, out), -1);
    EXPECT_TRUE(fx.notifications().empty()) << "no controller value told to the UI";
}

}  // namespace

namespace {

// A rolling position in Ardour's form, on the time input: bar and beat in the bar of a 4/4 bar.
void forgeBarPosition(Instance& i, int64_t bar, float barBeat, double tempo) {
    LV2_Atom_Forge& forge = i.timeForge();
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, i.urid(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, i.urid(LV2_TIME__bar));
    lv2_atom_forge_long(&forge, bar);
    lv2_atom_forge_key(&forge, i.urid(LV2_TIME__barBeat));
    lv2_atom_forge_float(&forge, barBeat);
    lv2_atom_forge_key(&forge, i.urid(LV2_TIME__beatsPerBar));
    lv2_atom_forge_float(&forge, 4.0f);
    lv2_atom_forge_key(&forge, i.urid(LV2_TIME__beatUnit));
    lv2_atom_forge_int(&forge, 4);
    lv2_atom_forge_key(&forge, i.urid(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge, static_cast<float>(tempo));
    lv2_atom_forge_key(&forge, i.urid(LV2_TIME__speed));
    lv2_atom_forge_float(&forge, 1.0f);
    lv2_atom_forge_pop(&forge, &object);
}

// Ardour's positions, every block: bar and beat in the bar, the beat a float a few steps off the
// value it stands for (as Ardour computes it) except where the transport started or relocated, on
// the time input. `jumpBlock`: from that block on the host has moved half a beat on.
Stereo renderArdourStyle(const Script& script, int floatSteps, uint32_t jumpBlock) {
    auto fx = started(script);
    if (!fx->ok()) {
        ADD_FAILURE() << "no LV2 instance";
        return {};
    }
    double quarters = script.startQuarters;
    return renderWith(*fx, script, [&](Instance& i, uint32_t block) {
        if (block > 0) quarters += script.blockSize * script.tempo / (60.0 * script.rate);
        const double at = quarters + (block >= jumpBlock ? 0.5 : 0.0);
        const double bar = std::floor(at / 4.0);
        float barBeat = static_cast<float>(at - 4.0 * bar);
        const bool located = block == 0 || block == jumpBlock;
        for (int k = 0; k < floatSteps && !located; ++k) barBeat = std::nextafter(barBeat, 8.0f);
        forgeBarPosition(i, static_cast<int64_t>(bar), barBeat, script.tempo);
    });
}

// The VST2 module with the host's position every block, moved half a beat on from `jumpBlock`;
// `offBy` adds that many quarter notes in the blocks between.
Stereo renderVstJumping(const Script& script, uint32_t jumpBlock, double offBy = 0.0) {
    double quarters = script.startQuarters;
    return renderVst(script, [&](uint32_t block) {
        if (block > 0) quarters += script.blockSize * script.tempo / (60.0 * script.rate);
        return quarters + (block >= jumpBlock ? 0.5 : 0.0) + (block == 0 || block == jumpBlock ? 0.0 : offBy);
    });
}

struct ArdourCase {
    const char* name;
    int floatSteps;      // how far the host's float beat is off
    uint32_t jumpBlock;  // a relocation from this block on (past the end: none)
};

class ArdourPositions : public TimeInput, public ::testing::WithParamInterface<ArdourCase> {};

// Positions a float step or a few off what the plug-in carried on are the same moment: the render is
// the VST2 module's, whose host gives the position as a double. A relocation still counts.
TEST_P(ArdourPositions, RenderAsTheVst2ModuleWithTheExactPosition) {
    Script script;
    script.program = 5;  // "32-Bar Sweep": its slow LFO turns a millionth of a beat into a phase step
    script.rate = 48000.0;
    script.blockSize = 1024;
    script.tempo = 175.78125;  // every block a sixteenth of a quarter note, exact in float and double
    script.startQuarters = 2.0;
    script.frames = 40 * 1024;
    const uint32_t jump = GetParam().jumpBlock;
    const Stereo vst = renderVstJumping(script, jump);
    EXPECT_EQ(firstDifference(vst, renderArdourStyle(script, GetParam().floatSteps, jump)), -1);
    // Taken as sent, the float's steps would move the sound.
    if (GetParam().floatSteps > 0) {
        const double step = std::nextafter(2.0f, 8.0f) - 2.0f;
        EXPECT_NE(firstDifference(vst, renderVstJumping(script, jump, GetParam().floatSteps * step)), -1);
    }
    if (jump < 40) {
        EXPECT_NE(firstDifference(vst, renderVstJumping(script, 1000)), -1) << "the relocation must matter";
    }
}

INSTANTIATE_TEST_SUITE_P(FloatBeats, ArdourPositions,
                         ::testing::Values(ArdourCase{"Exact", 0, 1000}, ArdourCase{"OneStepOff", 1, 1000},
                                           ArdourCase{"FourStepsOff", 4, 1000},
                                           ArdourCase{"FourStepsOffThenRelocated", 4, 17}),
                         [](const ::testing::TestParamInfo<ArdourCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Ardour's musical time in ticks, 1920 to the beat, at each block: its song position advances by
// whole ticks (82 per 1024 frames at 120 beats a minute and 48 kHz, a little ahead of the frames).
constexpr int64_t kTicksPerBeat = 1920;
int64_t ardourTicks(uint32_t block) { return 2 * kTicksPerBeat + 7 + 82 * int64_t{block}; }

// The beat in the bar as Ardour's time:Position carries it: the float of whole beats plus ticks,
// the ticks divided by 1920 or (as Debian's Ardour 7.3 computes it) multiplied by the float 1/1920.
enum class TickForm { divided, multiplied };
void PrintTo(TickForm form, std::ostream* os) { *os << (form == TickForm::divided ? "divided" : "multiplied"); }
float barBeatOf(int64_t ticks, TickForm form) {
    const float whole = static_cast<float>((ticks / kTicksPerBeat) % 4);
    const float rest = static_cast<float>(ticks % kTicksPerBeat);
    return form == TickForm::divided ? whole + rest / 1920.0f : whole + rest * static_cast<float>(1.0 / 1920.0);
}
// Its VST2 song position for the same tick.
double ppqOf(int64_t ticks) {
    return static_cast<double>(ticks / kTicksPerBeat) + static_cast<double>(ticks % kTicksPerBeat) * (1.0 / 1920.0);
}

Stereo renderArdourTicks(const Script& script, TickForm form) {
    auto fx = started(script);
    if (!fx->ok()) {
        ADD_FAILURE() << "no LV2 instance";
        return {};
    }
    return renderWith(*fx, script, [&](Instance& i, uint32_t block) {
        const int64_t ticks = ardourTicks(block);
        forgeBarPosition(i, ticks / (4 * kTicksPerBeat), barBeatOf(ticks, form), script.tempo);
    });
}

class ArdourTicks : public TimeInput, public ::testing::WithParamInterface<TickForm> {};

// A beat in the bar that is a tick's float stands for that tick: the render is the VST2 module's
// with the host's song position for the tick, not the one of the float as sent.
TEST_P(ArdourTicks, RenderAsTheVst2ModuleWithTheTicksSongPosition) {
    Script script;
    script.program = 5;  // "32-Bar Sweep": a float step of the beat moves its slow LFO's phase
    script.rate = 48000.0;
    script.blockSize = 1024;
    script.tempo = 120.0;
    script.frames = 60 * 1024;
    const Stereo vst = renderVst(script, [](uint32_t block) { return ppqOf(ardourTicks(block)); });
    EXPECT_EQ(firstDifference(vst, renderArdourTicks(script, GetParam())), -1);
    const Stereo asSent = renderVst(script, [&](uint32_t block) {
        const int64_t ticks = ardourTicks(block);
        return static_cast<double>(4 * (ticks / (4 * kTicksPerBeat))) + barBeatOf(ticks, GetParam());
    });
    EXPECT_NE(firstDifference(vst, asSent), -1) << "the float as sent must be another position";
}

INSTANTIATE_TEST_SUITE_P(BeatInTheBar, ArdourTicks, ::testing::Values(TickForm::divided, TickForm::multiplied),
                         [](const ::testing::TestParamInfo<TickForm>& info) {
                             return info.param == TickForm::divided ? "Divided" : "Multiplied";
                         });

}  // namespace
