// Learning controller bindings, driven as the editor drives it: the learn switch and target set directly.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/midi/ConfigFolder.h"
#include "tests/midi/InProcess.h"
#include "tests/support/CoreProbe.h"

using midi_test::AutomateCall;
using midi_test::ConfigFolder;
using midi_test::newKelto;
using midi_test::sendMidi;
using midi_test::takeAutomateCalls;

namespace {

// Checks how one control change is handled while learning is on or off. The tests write the map
// entry, the learn switch and the target straight into the core through the probe, send a message,
// then compare the map, the target, the automation calls and the parameters. A map entry of 32 + p
// binds a controller to parameter p, and 31 leaves it unbound. A message that binds also uses up
// the target, which returns to -1, and drives the new parameter at once. The sequence tests carry
// this state over several messages and into a second instance.
constexpr int kController = 20;

struct LearnCase {
    const char* name;
    // Only 1 learns; the cases with 0 and 2 leave the map as it was.
    int32_t mode;
    // Parameters are 0 to 22 and -1 means none. The range has to be checked before the sum is
    // narrowed to a byte: 32 + 256 = 288 would wrap to 32, a valid binding to parameter 0.
    int32_t target;
    // May hold a value that is no binding, such as 200; learning overwrites it all the same.
    uint8_t entryBefore;  // map entry of controller 20 before the message
    uint8_t status;
    uint8_t value;
    // After a successful bind this is 32 + target, so target 4 gives 36.
    uint8_t entryAfter;
    // -1 once the target has been used; otherwise the same as target, even when that is out of
    // range.
    int32_t targetAfter;
    int32_t automatedIndex;  // -1: no automation
    // Bits make the comparison exact, with no rounding tolerance. Not looked at when
    // automatedIndex is -1.
    uint32_t automatedBits;  // value sent with the automation, as float bits
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const LearnCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class Learn : public ::testing::TestWithParam<LearnCase> {};

TEST_P(Learn, BindsAndDrivesAsTheSwitchAndTargetSay) {
    const LearnCase& c = GetParam();
    // Comes before the instance, which reads its map from this folder. With no file there, all
    // controllers start at 31, which the loop over the other controllers relies on.
    ConfigFolder folder;
    auto fx = newKelto();
    KeltoCoreProbe::midiMap(fx->core())[kController] = c.entryBefore;
    KeltoCoreProbe::learnMode(fx->core()).store(c.mode);
    KeltoCoreProbe::learnTarget(fx->core()).store(c.target);

    // Taken before the message, so that a change to a parameter other than the automated one can
    // be noticed.
    float before[kNumParams];
    for (int p = 0; p < kNumParams; ++p) before[p] = fx->getParameter(p);

    EXPECT_EQ(sendMidi(*fx, c.status, kController, c.value), 1);

    EXPECT_EQ(KeltoCoreProbe::midiMap(fx->core())[kController], c.entryAfter);
    EXPECT_EQ(KeltoCoreProbe::learnTarget(fx->core()).load(), c.targetAfter);
    EXPECT_EQ(KeltoCoreProbe::learnMode(fx->core()).load(), c.mode) << "learn is switched only by the editor";
    for (int other = 0; other < 128; ++other) {
        if (other == kController) continue;
        EXPECT_EQ(KeltoCoreProbe::midiMap(fx->core())[other], 31) << "controller " << other;
    }
    auto calls = takeAutomateCalls();
    if (c.automatedIndex < 0) {
        EXPECT_TRUE(calls.empty());
    } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].index, c.automatedIndex);
        EXPECT_EQ(std::bit_cast<uint32_t>(calls[0].value), c.automatedBits);
    }
    // The automated parameter took the value; every other one kept its own.
    for (int p = 0; p < kNumParams; ++p) {
        if (p == c.automatedIndex)
            EXPECT_EQ(std::bit_cast<uint32_t>(fx->getParameter(p)), c.automatedBits) << "parameter " << p;
        else
            EXPECT_EQ(fx->getParameter(p), before[p]) << "parameter " << p;
    }
}

// 100/127 rounded to single precision is 0x3F499326; 127 gives 1.0 (0x3F800000).
INSTANTIATE_TEST_SUITE_P(
    Cases, Learn,
    ::testing::Values(
        LearnCase{"BindsLfo1Rate", 1, 4, 31, 0xB0, 100, 36, -1, 4, 0x3F499326u},
        LearnCase{"BindsTheFirstParameter", 1, 0, 31, 0xB7, 127, 32, -1, 0, 0x3F800000u},
        LearnCase{"BindsTheLastParameter", 1, 22, 31, 0xBF, 0, 54, -1, 22, 0x00000000u},
        LearnCase{"ReplacesAnEarlierBinding", 1, 5, 33, 0xB0, 127, 37, -1, 5, 0x3F800000u},
        LearnCase{"ReplacesADamagedEntry", 1, 6, 200, 0xB0, 127, 38, -1, 6, 0x3F800000u},
        LearnCase{"NoTargetActsThroughTheMap", 1, -1, 33, 0xB0, 127, 33, -1, 1, 0x3F800000u},
        LearnCase{"NoTargetUnboundDoesNothing", 1, -1, 31, 0xB0, 127, 31, -1, -1, 0},
        LearnCase{"LearnOffBindsNothing", 0, 4, 31, 0xB0, 100, 31, 4, -1, 0},
        LearnCase{"LearnOffActsThroughTheMap", 0, 4, 34, 0xB0, 127, 34, 4, 2, 0x3F800000u},
        LearnCase{"OnlyModeOneLearns", 2, 4, 31, 0xB0, 100, 31, 4, -1, 0},
        LearnCase{"NoteOnBindsNothing", 1, 4, 31, 0x90, 100, 31, 4, -1, 0},
        LearnCase{"PitchBendBindsNothing", 1, 4, 31, 0xE0, 100, 31, 4, -1, 0},
        // A target the editor cannot set names no parameter: nothing is bound.
        LearnCase{"TargetPastTheLastParameter", 1, 23, 31, 0xB0, 100, 31, 23, -1, 0},
        LearnCase{"TargetThatWouldWrapToABinding", 1, 256, 31, 0xB0, 100, 31, 256, -1, 0},
        LearnCase{"NegativeTargetOtherThanNone", 1, -5, 31, 0xB0, 100, 31, -5, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LearnSequence, TargetSurvivesLearnSwitchedOffAndIsUsedWhenSwitchedOnAgain) {
    ConfigFolder folder;
    auto fx = newKelto();
    KeltoCoreProbe::learnMode(fx->core()).store(1);
    KeltoCoreProbe::learnTarget(fx->core()).store(10);
    KeltoCoreProbe::learnMode(fx->core()).store(0);
    // Controller 3 is unbound and learning is off, so this message does nothing and must not use
    // up target 10.
    sendMidi(*fx, 0xB0, 3, 127);
    EXPECT_EQ(KeltoCoreProbe::midiMap(fx->core())[3], 31);
    KeltoCoreProbe::learnMode(fx->core()).store(1);
    // Another channel (0xB2) than before: the binding is kept per controller, not per channel.
    sendMidi(*fx, 0xB2, 3, 127);
    EXPECT_EQ(KeltoCoreProbe::midiMap(fx->core())[3], 32 + 10);
    EXPECT_EQ(KeltoCoreProbe::learnTarget(fx->core()).load(), -1);
}

TEST(LearnSequence, OneBindingPerTouchAndSeveralControllersOnOneParameter) {
    ConfigFolder folder;
    auto fx = newKelto();
    KeltoCoreProbe::learnMode(fx->core()).store(1);
    KeltoCoreProbe::learnTarget(fx->core()).store(3);
    sendMidi(*fx, 0xB0, 1, 10);
    sendMidi(*fx, 0xB0, 2, 10);  // no target any more: not bound
    // The first bind cleared the target, so it has to be set again before controller 2 can be
    // bound to the same parameter.
    KeltoCoreProbe::learnTarget(fx->core()).store(3);
    sendMidi(*fx, 0xB0, 2, 10);
    EXPECT_EQ(KeltoCoreProbe::midiMap(fx->core())[1], 35);
    EXPECT_EQ(KeltoCoreProbe::midiMap(fx->core())[2], 35);
    // The two learning messages also drove parameter 3, with 10/127; their calls are discarded so
    // that the count below covers only the next two messages.
    takeAutomateCalls();
    sendMidi(*fx, 0xB0, 1, 127);
    sendMidi(*fx, 0xB0, 2, 0);
    auto calls = takeAutomateCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].index, 3);
    EXPECT_EQ(calls[0].value, 1.0f);
    EXPECT_EQ(calls[1].index, 3);
    EXPECT_EQ(calls[1].value, 0.0f);
}

TEST(LearnSequence, ALearnedBindingIsSavedAndReadByTheNextInstance) {
    ConfigFolder folder;
    {
        auto fx = newKelto();
        KeltoCoreProbe::learnMode(fx->core()).store(1);
        KeltoCoreProbe::learnTarget(fx->core()).store(4);
        sendMidi(*fx, 0xB0, kController, 100);
    }
    auto bytes = folder.readData();
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), midi_test::kFile);
    // The map follows the leading block, so a controller's entry sits at kLeading plus its number;
    // 36 is 32 + 4.
    EXPECT_EQ((*bytes)[midi_test::kLeading + kController], 36);

    auto next = newKelto();
    EXPECT_EQ(KeltoCoreProbe::midiMap(next->core())[kController], 36);
    sendMidi(*next, 0xB0, kController, 127);
    auto calls = takeAutomateCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 4);
    EXPECT_EQ(calls[0].value, 1.0f);
}
