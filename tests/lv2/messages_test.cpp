// The atom messages: controllers and learn told to the UI, the state on request, the shared controller file, the time position's forms.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <vector>

#include "params/ProgramBank.h"
#include "tests/lv2/DualRender.h"
#include "tests/midi/BoundControllers.h"

namespace {

using namespace lv2_test;

class Messages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "99", 1); }
    void SetUp() override { bindControllers(folder); }
    midi_test::ConfigFolder folder;
    std::vector<float> silence = std::vector<float>(4096, 0.0f);
    std::vector<float> outL = std::vector<float>(4096), outR = std::vector<float>(4096);

    void run(Instance& fx, uint32_t frames = 64, uint32_t notifyCapacity = Instance::kAtomCapacity) {
        fx.run(silence.data(), silence.data(), outL.data(), outR.data(), frames, notifyCapacity);
    }
};

std::vector<Notification> ofType(const std::vector<Notification>& all, const char* type) {
    std::vector<Notification> some;
    for (const Notification& n : all)
        if (n.type == type) some.push_back(n);
    return some;
}

// The value the VST2 module reports to its host for the same controller message.
float vstAutomation(uint8_t controller, uint8_t data, int32_t& index) {
    auto vst = testing_support::newInstance();
    vst->clearCalls();
    vst->sendMidi(0xB0, controller, data);
    const auto calls = vst->calls(audioMasterAutomate);
    if (calls.size() != 1) {
        ADD_FAILURE() << "the VST2 module sent " << calls.size() << " automation calls";
        index = -1;
        return 0.0f;
    }
    index = calls[0].index;
    return calls[0].opt;
}

TEST_F(Messages, AControllerThatMovesAParameterTellsTheUiWhatTheVst2HostIsTold) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    for (const Binding& b : kBindings) {
        for (uint8_t data : {uint8_t{0}, uint8_t{64}, uint8_t{127}}) {
            fx.midi(static_cast<uint8_t>(0xB3), static_cast<uint8_t>(b.controller), data);  // any channel
            run(fx);
            const auto values = ofType(fx.notifications(), KELTO__ParameterValue);
            ASSERT_EQ(values.size(), 1u) << "controller " << b.controller;
            int32_t vstIndex = -1;
            const float vstValue = vstAutomation(static_cast<uint8_t>(b.controller), data, vstIndex);
            EXPECT_EQ(values[0].index, b.parameter);
            EXPECT_EQ(values[0].index, vstIndex);
            EXPECT_EQ(std::bit_cast<uint32_t>(values[0].value), std::bit_cast<uint32_t>(vstValue));
        }
    }
    // Unbound controllers and other messages tell nothing.
    fx.midi(0xB0, 2, 100);
    fx.midi(0x90, 1, 100);
    run(fx);
    EXPECT_TRUE(fx.notifications().empty());
}

TEST_F(Messages, AStateRequestIsAnsweredWithEveryValueAndTheLearnState) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.applyPreset(presetUri(21));
    run(fx);
    EXPECT_TRUE(fx.notifications().empty()) << "port changes are the host's to show";
    fx.stateRequest();
    run(fx);
    const auto all = fx.notifications();
    const auto values = ofType(all, KELTO__ParameterValue);
    ASSERT_EQ(values.size(), static_cast<size_t>(kNumParams));
    for (int32_t k = 0; k < kNumParams; ++k) {
        EXPECT_EQ(values[k].index, k);
        EXPECT_EQ(std::bit_cast<uint32_t>(values[k].value), std::bit_cast<uint32_t>(factoryBank[21].values[k])) << k;
    }
    const auto learn = ofType(all, KELTO__LearnState);
    ASSERT_EQ(learn.size(), 1u);
    EXPECT_EQ(learn[0].on, 0);
    EXPECT_EQ(all.size(), values.size() + 1) << "nothing else";
}

// jalv stamps its UI's messages with the block's length: they are taken like any other.
TEST_F(Messages, MessagesStampedAtTheBlocksEndAreTaken) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.stateRequest(64);
    run(fx, 64);
    EXPECT_EQ(ofType(fx.notifications(), KELTO__ParameterValue).size(), static_cast<size_t>(kNumParams));
    fx.stateRequest(65);
    run(fx, 64);
    EXPECT_TRUE(fx.notifications().empty()) << "past the block";
}

// A notify port too small for the answer gets what fits; the rest follows in later runs, each once.
TEST_F(Messages, NotificationsThatDoNotFitWaitForTheNextRun) {
    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.stateRequest();
    std::map<int32_t, int> seen;
    int learnStates = 0;
    for (int runs = 0; runs < 40; ++runs) {
        run(fx, 16, 300);  // room for three notifications
        const auto all = fx.notifications();
        EXPECT_LE(all.size(), 3u);
        for (const Notification& n : all) {
            if (n.type == KELTO__LearnState) ++learnStates;
            if (n.type == KELTO__ParameterValue) ++seen[n.index];
        }
    }
    EXPECT_EQ(learnStates, 1);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kNumParams));
    for (auto [index, count] : seen) EXPECT_EQ(count, 1) << index;

    // Unconnected, the port keeps the news until it is connected again.
    fx.midi(0xB0, 7, 10);
    fx.connect(kPortNotify, nullptr);
    run(fx);
    std::vector<uint8_t> notify(Instance::kAtomCapacity);
    fx.connect(kPortNotify, notify.data());
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
    seq->atom.size = Instance::kAtomCapacity - sizeof(LV2_Atom);
    fx.run(silence.data(), silence.data(), outL.data(), outR.data(), 16);
    ASSERT_EQ(seq->atom.type, fx.urid(LV2_ATOM__Sequence));
    int events = 0;
    LV2_ATOM_SEQUENCE_FOREACH(seq, ev) { ++events; }
    EXPECT_EQ(events, 1);
}

// Learn from the UI's messages binds a controller; the binding lands in the controller file that
// the VST2 module reads, and one written by the VST2 module's map is read here.
TEST_F(Messages, LearnBindsAControllerInTheFileBothFormatsShare) {
    {
        Instance fx;
        ASSERT_TRUE(fx.ok());
        fx.activate();
        fx.learnMode(true);
        run(fx);
        auto learn = ofType(fx.notifications(), KELTO__LearnState);
        ASSERT_EQ(learn.size(), 1u);
        EXPECT_EQ(learn[0].on, 1);

        fx.learnAim(kDelayMix, 0.25f);
        fx.midi(0xB0, 20, 100);
        run(fx);
        const auto values = ofType(fx.notifications(), KELTO__ParameterValue);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].index, kDelayMix);
        EXPECT_EQ(values[0].value, 100.0f * std::bit_cast<float>(0x3C010204u));

        // The target is used up: the next unbound controller binds nothing, learn stays on.
        fx.midi(0xB0, 21, 100);
        run(fx);
        EXPECT_TRUE(ofType(fx.notifications(), KELTO__ParameterValue).empty());
        fx.learnMode(false);
        run(fx);
        learn = ofType(fx.notifications(), KELTO__LearnState);
        ASSERT_EQ(learn.size(), 1u);
        EXPECT_EQ(learn[0].on, 0);
    }  // cleanup writes the file

    auto vst = testing_support::newInstance();
    ASSERT_NE(vst, nullptr);
    std::vector<int> expected;
    for (const Binding& b : kBindings) expected.push_back(b.controller);
    expected.push_back(20);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(midi_test::boundControllers(*vst), expected);
    int32_t index = -1;
    vstAutomation(20, 1, index);
    EXPECT_EQ(index, kDelayMix);
}

// While learning, an aimed control still sets its parameter, as the editor's move does.
TEST_F(Messages, AnAimSetsTheParameterWithoutAPortChange) {
    Script script;
    script.program = 1;
    script.blockSize = 128;
    script.events = {{0, ScriptEvent::parameter, kFreq, 0.8f}};
    const Stereo expected = renderLv2(script);

    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.applyPreset(presetUri(1));
    fx.runAsConnected(0);  // the preset's ports taken
    fx.learnMode(true);
    fx.learnAim(kFreq, 0.8f);
    EXPECT_EQ(firstDifference(expected, renderWith(fx, script)), -1);
}

// The position's other forms: bar, beat in the bar and beats per bar, in beats of another note
// value, give the same quarter notes and tempo as a VST2 host's.
TEST_F(Messages, BarsAndBeatUnitsBecomeQuarterNotes) {
    Script script;
    script.program = 5;
    script.blockSize = 512;
    script.transport = TransportKind::firstBlockOnly;
    script.tempo = 132.0;
    script.startQuarters = 7.5;
    const Stereo vst = renderVst(script);
    Script elsewhere = script;
    elsewhere.startQuarters = 7.0;
    ASSERT_NE(firstDifference(vst, renderVst(elsewhere)), -1) << "the position matters for this program";

    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.applyPreset(presetUri(5));
    // 6/8 at 264 eighths a minute: bar 2 (counted from 0), beat 3 of the bar, is eighth 15.
    LV2_Atom_Forge& forge = fx.forge();
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, fx.urid(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, fx.urid(LV2_TIME__bar));
    lv2_atom_forge_long(&forge, 2);
    lv2_atom_forge_key(&forge, fx.urid(LV2_TIME__barBeat));
    lv2_atom_forge_float(&forge, 3.0f);
    lv2_atom_forge_key(&forge, fx.urid(LV2_TIME__beatsPerBar));
    lv2_atom_forge_float(&forge, 6.0f);
    lv2_atom_forge_key(&forge, fx.urid(LV2_TIME__beatUnit));
    lv2_atom_forge_int(&forge, 8);
    lv2_atom_forge_key(&forge, fx.urid(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge, 264.0f);
    lv2_atom_forge_key(&forge, fx.urid(LV2_TIME__speed));
    lv2_atom_forge_float(&forge, 1.0f);
    lv2_atom_forge_pop(&forge, &object);
    EXPECT_EQ(firstDifference(vst, renderWith(fx, script)), -1);
}

// A stopped transport holds its position: every block starts where the host last said.
TEST_F(Messages, AStoppedTransportDoesNotAdvance) {
    Script moving;
    moving.program = 5;
    moving.blockSize = 256;
    moving.transport = TransportKind::everyBlock;
    moving.tempo = 120.0;
    // The VST2 host with a position that never moves: tempo valid, the same quarter note each block.
    const Stereo in = testSignal(moving.frames, moving.rate);
    Stereo vst{std::vector<float>(moving.frames), std::vector<float>(moving.frames)};
    {
        auto fx = testing_support::newInstance();
        fx->start(44100.0f, 256);
        fx->setProgram(5);
        host::Transport& t = fx->transport();
        t.tempoValid = t.ppqValid = true;
        t.tempo = 120.0;
        for (uint32_t done = 0; done < moving.frames;) {
            const uint32_t n = std::min(256u, moving.frames - done);
            t.ppqPos = 4.0;
            float* inputs[2] = {const_cast<float*>(in.left.data() + done), const_cast<float*>(in.right.data() + done)};
            float* outputs[2] = {vst.left.data() + done, vst.right.data() + done};
            fx->process(inputs, outputs, static_cast<VstInt32>(n));
            done += n;
        }
    }
    Instance fx;
    ASSERT_TRUE(fx.ok());
    fx.activate();
    fx.applyPreset(presetUri(5));
    fx.position(120.0, 4.0, 0.0f);
    const Stereo out = renderWith(fx, moving);
    EXPECT_EQ(firstDifference(vst, out), -1);
    EXPECT_NE(firstDifference(renderVst(moving), out), -1) << "the position matters for this program";
}

}  // namespace
