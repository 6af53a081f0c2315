// Kelto.lv2 and Kelto.so given equal host input: every output sample equal to the last bit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/lv2/DualRender.h"

namespace {

using namespace lv2_test;

// Both formats seed the random shapes from here, and read the same controller map.
class RenderIdentity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("KELTO_SEED", "20261224", 1); }
    void SetUp() override { bindControllers(folder); }
    midi_test::ConfigFolder folder;
};

void expectIdentical(const Script& script) {
    const Stereo vst = renderVst(script);
    const Stereo lv2 = renderLv2(script);
    EXPECT_TRUE(differsFromInput(vst, script)) << "the case must exercise the effect";
    const long at = firstDifference(vst, lv2);
    EXPECT_EQ(at, -1) << "program " << script.program << ", blocks of " << script.blockSize << ": first difference at frame "
                      << at;
}

const char* transportName(TransportKind kind) {
    switch (kind) {
    case TransportKind::none: return "NoTransport";
    case TransportKind::everyBlock: return "PositionEveryBlock";
    case TransportKind::firstBlockOnly: return "PositionOnce";
    }
    return "";
}

// Every program at several block sizes, with and without a transport.
struct ProgramCase {
    int program;
    uint32_t blockSize;
    TransportKind transport;
};

class Programs : public RenderIdentity, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(Programs, RenderBitIdentically) {
    Script script;
    script.program = GetParam().program;
    script.blockSize = GetParam().blockSize;
    script.transport = GetParam().transport;
    expectIdentical(script);
}

std::vector<ProgramCase> programCases() {
    std::vector<ProgramCase> cases;
    for (int p = 0; p < kNumPrograms; ++p)
        for (uint32_t block : {1u, 100u, 4096u})
            for (TransportKind t : {TransportKind::none, TransportKind::everyBlock}) cases.push_back({p, block, t});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Programs, ::testing::ValuesIn(programCases()),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return "Program" + std::to_string(info.param.program + 1) + "Blocks" +
                                    std::to_string(info.param.blockSize) + transportName(info.param.transport);
                         });

// Controllers moving bound parameters and automation between blocks, on programs that use the
// LFOs, the delays and the notches, with the position sent every block or once and carried on.
struct ChangeCase {
    int program;
    uint32_t blockSize;
    TransportKind transport;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const ChangeCase& c, std::ostream* os) { *os << "program " << c.program + 1 << ", blocks of " << c.blockSize << ", transport " << transportName(c.transport); }

class Changes : public RenderIdentity, public ::testing::WithParamInterface<ChangeCase> {};

std::vector<ScriptEvent> changeEvents() {
    return {
        {700, ScriptEvent::controller, 1, 100},        {1500, ScriptEvent::parameter, kLfo1Sync, 0.0f},
        {2300, ScriptEvent::controller, 74, 37},       {3000, ScriptEvent::parameter, kNotches, 0.5f},
        {3100, ScriptEvent::parameter, kLfo1Bank, 1.0f}, {4500, ScriptEvent::controller, 75, 127},
        {5000, ScriptEvent::parameter, kDelayMix, 0.6f}, {6100, ScriptEvent::controller, 76, 90},
        {6200, ScriptEvent::parameter, kLfo2Rate, 0.8f}, {7000, ScriptEvent::controller, 7, 64},
        {8000, ScriptEvent::parameter, kRange, 1.0f},    {9100, ScriptEvent::controller, 1, 3},
        {9900, ScriptEvent::parameter, kFreq, 0.7f},     {11000, ScriptEvent::parameter, kLrLock, 1.0f},
        {12000, ScriptEvent::controller, 2, 50},  // unbound: nothing
    };
}

TEST_P(Changes, RenderBitIdentically) {
    Script script;
    script.program = GetParam().program;
    script.blockSize = GetParam().blockSize;
    script.transport = GetParam().transport;
    script.events = changeEvents();
    expectIdentical(script);
}

std::vector<ChangeCase> changeCases() {
    std::vector<ChangeCase> cases;
    for (int p : {0, 5, 7, 8, 20, 28})
        for (uint32_t block : {1u, 64u, 1000u})
            for (TransportKind t : {TransportKind::none, TransportKind::everyBlock, TransportKind::firstBlockOnly})
                cases.push_back({p, block, t});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ControllersAndAutomation, Changes, ::testing::ValuesIn(changeCases()),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             return "Program" + std::to_string(info.param.program + 1) + "Blocks" +
                                    std::to_string(info.param.blockSize) + transportName(info.param.transport);
                         });

// Values outside [0, 1] and NaN reach the engine as a VST2 setParameter gives them.
TEST_F(RenderIdentity, BadAutomationValuesGiveTheVst2Answer) {
    Script script;
    script.program = 7;
    script.blockSize = 256;
    script.transport = TransportKind::everyBlock;
    script.events = {
        {1000, ScriptEvent::parameter, kLfo1Wave, std::nanf("")},
        {2000, ScriptEvent::parameter, kNotches, 7.5f},
        {3000, ScriptEvent::parameter, kDelayTimeR, -3.0f},
        {4000, ScriptEvent::parameter, kLfo2Bank, std::nanf("")},
        {5000, ScriptEvent::parameter, kFeedback, 1.0e30f},
        {6000, ScriptEvent::parameter, kFreq, std::nanf("")},
        {9000, ScriptEvent::parameter, kFreq, 0.55f},
        {9000, ScriptEvent::parameter, kFeedback, 0.3f},
    };
    expectIdentical(script);
}

// A host at another rate with odd block sizes.
TEST_F(RenderIdentity, AnotherRateAndOddBlocks) {
    Script script;
    script.program = 20;
    script.rate = 96000.0;
    script.blockSize = 37;
    script.transport = TransportKind::firstBlockOnly;
    script.events = changeEvents();
    expectIdentical(script);
}

}  // namespace
