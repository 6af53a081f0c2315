// What a host's scan learns: names, vendor, version, identifier, flags, capabilities, pins.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/ModuleFixture.h"

using testing_support::newInstance;

// A new instance is questioned in the ways open to a host: by opcode for names and numbers, by
// reading the fields of the effect record directly, by capability text, and by asking for pin
// records. The capability and pin tests take their questions and expected answers from tables,
// refusals included. No test changes the instance's settings, so the values are those of a freshly
// made effect.
TEST(Identity, NamesVendorAndVersion) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->effectName(), "Kelto");
    EXPECT_EQ(fx->productString(), "Kelto");
    EXPECT_EQ(fx->vendorString(), "Qel Plugins");
    EXPECT_EQ(fx->dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(fx->dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(fx->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(fx->dispatch(effGetTailSize), 0);
}

TEST(Identity, RecordFields) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    AEffect* e = fx->effect();
    // These are the ASCII bytes of VstP, by which a host recognises a VST 2 effect record.
    EXPECT_EQ(e->magic, 0x56737450);
    // The first letter goes into the highest byte, giving 0x51656C6B. Hosts use this number to
    // find the effect again for a saved project, so changing it would break existing projects.
    EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('e' << 16) | ('l' << 8) | 'k');
    EXPECT_EQ(e->numPrograms, 32);
    EXPECT_EQ(e->numParams, 23);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->initialDelay, 0);
    // This field is separate from the answer to effGetVendorVersion, which is 1000; the two are
    // not expected to match.
    EXPECT_EQ(e->version, 1);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_FALSE(e->flags & effFlagsIsSynth);
    EXPECT_FALSE(e->flags & effFlagsProgramChunks);
    EXPECT_FALSE(e->flags & effFlagsCanDoubleReplacing);
    // The null pointer agrees with the cleared flag above, so a host that looks at either one
    // learns that there is no double precision processing.
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->process, nullptr);
    EXPECT_EQ(e->object != nullptr, true);
}

struct CanDoCase {
    const char* text;
    VstIntPtr answer;
};

class CanDo : public ::testing::TestWithParam<CanDoCase> {};

TEST_P(CanDo, AnswersFromTheTable) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->canDo(GetParam().text), GetParam().answer) << GetParam().text;
}

// The text must match exactly: a change of case, a trailing space, an added plural s and the empty
// text all get -1, the answer for a capability the effect does not have.
INSTANTIATE_TEST_SUITE_P(Table, CanDo,
                         ::testing::Values(CanDoCase{"receiveVstTimeInfo", 1}, CanDoCase{"receiveVstEvents", 1},
                                           CanDoCase{"receiveVstMidiEvent", 1}, CanDoCase{"2in2out", 1},
                                           CanDoCase{"2IN2OUT", -1}, CanDoCase{"2in2out ", -1},
                                           CanDoCase{"sendVstMidiEvent", -1}, CanDoCase{"sendVstEvents", -1},
                                           CanDoCase{"bypass", -1}, CanDoCase{"", -1},
                                           CanDoCase{"receiveVstMidiEvents", -1}));

struct PinCase {
    VstInt32 opcode;
    VstInt32 index;
    bool filled;
    const char* label;
    const char* shortLabel;
};

class Pins : public ::testing::TestWithParam<PinCase> {};

TEST_P(Pins, FillOnlyExistingPins) {
    const PinCase& c = GetParam();
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    VstPinProperties pin;
    // The pattern fills the whole record beforehand, so a field the effect leaves alone can be
    // told from one it sets to zero.
    std::memset(&pin, 0x5A, sizeof pin);
    VstIntPtr result = fx->dispatch(c.opcode, c.index, 0, &pin);
    if (!c.filled) {
        EXPECT_EQ(result, 0);
        VstPinProperties untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        // The whole record is compared, so even a partly filled one fails, such as a label written
        // before the index was checked.
        EXPECT_EQ(std::memcmp(&pin, &untouched, sizeof pin), 0) << "record written for a missing pin";
        return;
    }
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_STREQ(pin.shortLabel, c.shortLabel);
    // Equality, not a bit test: both flags must be set and no others.
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    // The arrangement type and the reserved tail are not the effect's to write.
    EXPECT_EQ(static_cast<uint32_t>(pin.arrangementType), 0x5A5A5A5Au);
    EXPECT_EQ(static_cast<unsigned char>(pin.future[0]), 0x5A);
}

// Index 2 is the first past the two pins on each side and -1 lies just below them. The empty
// labels in those rows are not read, since the test returns before comparing labels.
INSTANTIATE_TEST_SUITE_P(
    Table, Pins,
    ::testing::Values(PinCase{effGetInputProperties, 0, true, "Input 1", "In 1"},
                      PinCase{effGetInputProperties, 1, true, "Input 2", "In 2"},
                      PinCase{effGetInputProperties, 2, false, "", ""},
                      PinCase{effGetInputProperties, -1, false, "", ""},
                      PinCase{effGetOutputProperties, 0, true, "Output 1", "Out 1"},
                      PinCase{effGetOutputProperties, 1, true, "Output 2", "Out 2"},
                      PinCase{effGetOutputProperties, 2, false, "", ""},
                      PinCase{effGetOutputProperties, -1, false, "", ""}));
