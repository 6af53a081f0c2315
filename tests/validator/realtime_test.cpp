// The audio thread's calls allocate nothing, make no system call and take no lock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/ModuleFixture.h"
#include "tests/validator/BareHost.h"
#include "tests/validator/RealtimeExpect.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

// Calls made by one audio callback's worth of host work.
struct Scenario {
    const char* name;
    float rate;
    VstInt32 block;
    VstInt32 program;
    bool automate;  // setParameter from the audio thread before every block
    bool midi;      // an event list before every block
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class AudioThread : public ::testing::TestWithParam<Scenario> {};

}  // namespace

TEST_P(AudioThread, AllocatesNothingAndMakesNoSystemCall) {
    const Scenario& s = GetParam();
    timeInfo = VstTimeInfo{};
    timeInfo.tempo = 128.0;
    timeInfo.sampleRate = s.rate;
    timeInfo.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
    Bare fx(s.rate, s.block);
    ASSERT_NE(fx.e, nullptr);
    fx.call(effSetProgram, 0, s.program);

    // The event records a host prepares before the audio callback.
    VstMidiEvent midi[3]{};
    const unsigned char messages[3][3] = {{0xB0, 7, 100}, {0x90, 60, 90}, {0xE0, 0, 64}};
    for (int i = 0; i < 3; ++i) {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        std::memcpy(midi[i].midiData, messages[i], 3);
    }
    char sysexBytes[8] = {char(0xF0), 1, 2, 3, char(0xF7)};
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;
    sysex.dumpBytes = 5;
    sysex.sysexDump = sysexBytes;
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {reinterpret_cast<VstEvent*>(&midi[0]), reinterpret_cast<VstEvent*>(&midi[1]),
                  reinterpret_cast<VstEvent*>(&sysex), reinterpret_cast<VstEvent*>(&midi[2])}};

    const Stereo in = noise(static_cast<size_t>(s.block), 3, 0.5f);
    Stereo out(static_cast<size_t>(s.block));
    float* inputs[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
    float* outputs[2] = {out.left.data(), out.right.data()};
    // Past several control updates and the first wrap of the delay ring.
    const long blocks = static_cast<long>(s.rate * 4.5f) / s.block + 1;

    realtime::resetCounts();
    realtime::watchThisThread(true);
    for (long b = 0; b < blocks; ++b) {
        if (s.midi) fx.call(effProcessEvents, 0, 0, &list);
        if (s.automate) fx.e->setParameter(fx.e, static_cast<VstInt32>(b % 23), static_cast<float>(b % 7) / 6.0f);
        fx.e->processReplacing(fx.e, inputs, outputs, s.block);
        timeInfo.ppqPos += s.block * timeInfo.tempo / (60.0 * s.rate);
    }
    realtime::watchThisThread(false);

    realtime::expectNothingCounted();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AudioThread,
                         ::testing::Values(Scenario{"plain44k", 44100.0f, 512, 1, false, false},
                                           Scenario{"single_frames", 44100.0f, 1, 0, false, false},
                                           Scenario{"delays192k", 192000.0f, 8192, 4, false, false},
                                           Scenario{"lfos_automated", 48000.0f, 64, 21, true, false},
                                           Scenario{"midi_events", 44100.0f, 256, 9, false, true},
                                           Scenario{"everything8k", 8000.0f, 17, 25, true, true}));

// The watch does count: a control experiment on the test's own thread.
TEST(AudioThreadWatch, CountsWhatItShould) {
    realtime::resetCounts();
    realtime::watchThisThread(true);
    void* volatile p = std::malloc(64);
    std::free(p);
    std::FILE* f = std::fopen("/dev/null", "w");
    if (f) std::fclose(f);
    realtime::watchThisThread(false);
    realtime::Counts c = realtime::counts();
    EXPECT_GE(c.allocations, 1);
    EXPECT_GE(c.releases, 1);
    EXPECT_GE(c.systemCalls, 2);
}

// The module binds to the counting entry points too: creating an instance allocates it.
TEST(AudioThreadWatch, SeesTheModulesOwnAllocations) {
    auto module = testing_support::keltoModule();  // loading the module is not the instance's work
    ASSERT_TRUE(module);
    realtime::resetCounts();
    realtime::watchThisThread(true);
    AEffect* e = module->entry()(quietHost);
    realtime::watchThisThread(false);
    ASSERT_NE(e, nullptr);
    EXPECT_GE(realtime::counts().allocations, 1);
    // Closing writes the user's data file: file calls from inside the module are seen as well.
    realtime::resetCounts();
    realtime::watchThisThread(true);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    realtime::watchThisThread(false);
    EXPECT_GE(realtime::counts().systemCalls, 1);
}

