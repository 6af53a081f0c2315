// The time input: a position there, or on both inputs, carries the host's tempo and song position as on the control input.
#include <gtest/gtest.h>
#include <stdlib.h>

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
