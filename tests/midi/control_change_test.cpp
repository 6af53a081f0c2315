// Control changes through the built module: bound controllers on every channel become automated parameter values.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/midi/ConfigFolder.h"
#include "tests/midi/EventList.h"
#include "tests/support/ModuleFixture.h"

using midi_test::Bytes;
using midi_test::ConfigFolder;
using midi_test::EventList;
using midi_test::fileBytes;
using midi_test::mapWith;
using midi_test::midiEvent;
using testing_support::newInstance;

namespace {

constexpr VstInt32 kMixIndex = 1;
constexpr uint8_t kBindMix = 32 + kMixIndex;

struct Automation {
    VstInt32 index;
    float value;
};

std::vector<Automation> automations(const host::HostedEffect& fx) {
    std::vector<Automation> out;
    for (const auto& call : fx.calls(audioMasterAutomate)) out.push_back({call.index, call.opt});
    return out;
}

// An instance whose user data file binds the given controllers.
std::unique_ptr<host::HostedEffect> instanceWithMap(ConfigFolder& folder, const Bytes& map) {
    folder.writeData(fileBytes({}, map));
    auto fx = newInstance();
    if (fx) fx->clearCalls();
    return fx;
}

}  // namespace

// Controller 7 bound to MIX, on every one of the 16 channels.
class ControllerSevenOnChannel : public ::testing::TestWithParam<int> {};

TEST_P(ControllerSevenOnChannel, DrivesMixToItsFullRange) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, mapWith({{7, kBindMix}}));
    ASSERT_TRUE(fx);
    const auto status = static_cast<uint8_t>(0xB0 | GetParam());
    EXPECT_EQ(fx->sendMidi(status, 7, 127), 1);
    EXPECT_EQ(fx->getParameter(kMixIndex), 1.0f);
    EXPECT_EQ(fx->sendMidi(status, 7, 0), 1);
    EXPECT_EQ(fx->getParameter(kMixIndex), 0.0f);
    auto seen = automations(*fx);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].index, kMixIndex);
    EXPECT_EQ(seen[0].value, 1.0f);
    EXPECT_EQ(seen[1].index, kMixIndex);
    EXPECT_EQ(seen[1].value, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(AllChannels, ControllerSevenOnChannel, ::testing::Range(0, 16));

// A controller value v becomes v x (the float nearest 1/127), one single-precision rounding; the
// bit patterns are those of v/127 rounded once to single precision.
struct ValueCase {
    uint8_t data2;
    uint32_t bits;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const ValueCase& c, std::ostream* os) { *os << "value " << int(c.data2) << " -> bits 0x" << std::hex << c.bits << std::dec; }

class ControllerValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ControllerValue, ScalesToTheExactFloat) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, mapWith({{7, kBindMix}}));
    ASSERT_TRUE(fx);
    fx->sendMidi(0xB3, 7, GetParam().data2);
    auto seen = automations(*fx);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::bit_cast<uint32_t>(seen[0].value), GetParam().bits) << "value " << seen[0].value;
    EXPECT_EQ(std::bit_cast<uint32_t>(fx->getParameter(kMixIndex)), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Values, ControllerValue,
                         ::testing::Values(ValueCase{0, 0x00000000u}, ValueCase{1, 0x3C010204u},
                                           ValueCase{64, 0x3F010204u}, ValueCase{100, 0x3F499326u},
                                           ValueCase{126, 0x3F7DFBF8u}, ValueCase{127, 0x3F800000u},
                                           // the top bit of the data byte is not part of the value
                                           ValueCase{0x80 | 64, 0x3F010204u}, ValueCase{0xFF, 0x3F800000u}),
                         [](const auto& info) { return "Byte" + std::to_string(info.param.data2); });

TEST(ControlChange, ControllerNumberIgnoresTheTopBit) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, mapWith({{7, kBindMix}}));
    ASSERT_TRUE(fx);
    fx->sendMidi(0xB0, 0x80 | 7, 127);
    auto seen = automations(*fx);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].index, kMixIndex);
}

TEST(ControlChange, UnboundControllersDoNothing) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, mapWith({{7, kBindMix}}));
    ASSERT_TRUE(fx);
    for (int controller = 0; controller < 128; ++controller)
        if (controller != 7) fx->sendMidi(0xB0, static_cast<uint8_t>(controller), 99);
    EXPECT_TRUE(automations(*fx).empty());
}

TEST(ControlChange, EveryEventOfAListActsInOrderWhateverItsFrame) {
    ConfigFolder folder;
    // Two controllers on MIX, one on LFO1RATE (index 4) and one on D-XFADE (index 22).
    auto fx = instanceWithMap(folder, mapWith({{7, kBindMix}, {10, kBindMix}, {1, 32 + 4}, {127, 32 + 22}}));
    ASSERT_TRUE(fx);
    EventList events;
    events.add(midiEvent(0xB0, 7, 127, 500));
    events.add(midiEvent(0xB5, 1, 0, 3));
    events.add(midiEvent(0xBF, 127, 127, 0));
    events.add(midiEvent(0xB9, 10, 64, 4095));
    EXPECT_EQ(fx->sendEvents(events.list()), 1);
    auto seen = automations(*fx);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].index, kMixIndex);
    EXPECT_EQ(seen[0].value, 1.0f);
    EXPECT_EQ(seen[1].index, 4);
    EXPECT_EQ(seen[1].value, 0.0f);
    EXPECT_EQ(seen[2].index, 22);
    EXPECT_EQ(seen[2].value, 1.0f);
    EXPECT_EQ(seen[3].index, kMixIndex);
    EXPECT_EQ(std::bit_cast<uint32_t>(seen[3].value), 0x3F010204u);
}

// Messages other than control changes, aimed at a bound controller number: nothing happens.
struct OtherMessage {
    const char* name;
    uint8_t status;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const OtherMessage& c, std::ostream* os) { *os << c.name; }

class OtherMessages : public ::testing::TestWithParam<OtherMessage> {};

TEST_P(OtherMessages, ChangeNothing) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, Bytes(midi_test::kMap, kBindMix));  // every controller on MIX
    ASSERT_TRUE(fx);
    const float mixBefore = fx->getParameter(kMixIndex);
    EXPECT_EQ(fx->sendMidi(GetParam().status, 7, 100), 1);
    EXPECT_TRUE(automations(*fx).empty());
    EXPECT_EQ(fx->getParameter(kMixIndex), mixBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherMessages,
                         ::testing::Values(OtherMessage{"NoteOff", 0x80}, OtherMessage{"NoteOn", 0x90},
                                           OtherMessage{"NoteOnChannel16", 0x9F}, OtherMessage{"PolyPressure", 0xA0},
                                           OtherMessage{"ProgramChange", 0xC0}, OtherMessage{"ChannelPressure", 0xD0},
                                           OtherMessage{"PitchBend", 0xE0}, OtherMessage{"PitchBendChannel12", 0xEB},
                                           OtherMessage{"SysexStatus", 0xF0}, OtherMessage{"Clock", 0xF8},
                                           OtherMessage{"RunningData", 0x07}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlChange, SysexEventsChangeNothing) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, Bytes(midi_test::kMap, kBindMix));
    ASSERT_TRUE(fx);
    EventList events;
    // A dump whose first bytes look like a control change must not be read as one.
    events.addSysex({static_cast<char>(0xB0), 7, 127, static_cast<char>(0xF7)});
    events.addSysex({static_cast<char>(0xF0), 0x7E, 0x7F, 0x06, 0x01, static_cast<char>(0xF7)});
    EXPECT_EQ(fx->sendEvents(events.list()), 1);
    EXPECT_TRUE(automations(*fx).empty());
}

// Map entries as a damaged or edited file may hold them: only 32-54 bind, to parameter entry - 32.
struct EntryCase {
    uint8_t entry;
    VstInt32 parameter;  // -1: unbound
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const EntryCase& c, std::ostream* os) { *os << "entry " << int(c.entry) << " -> parameter " << c.parameter; }

class MapEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(MapEntry, BindsOnlyAParameterIndex) {
    ConfigFolder folder;
    auto fx = instanceWithMap(folder, mapWith({{20, GetParam().entry}}));
    ASSERT_TRUE(fx);
    fx->sendMidi(0xB0, 20, 127);
    auto seen = automations(*fx);
    if (GetParam().parameter < 0) {
        EXPECT_TRUE(seen.empty()) << "entry " << int(GetParam().entry);
    } else {
        ASSERT_EQ(seen.size(), 1u) << "entry " << int(GetParam().entry);
        EXPECT_EQ(seen[0].index, GetParam().parameter);
        EXPECT_EQ(seen[0].value, 1.0f);
        EXPECT_EQ(fx->getParameter(GetParam().parameter), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, MapEntry,
                         ::testing::Values(EntryCase{0, -1}, EntryCase{31, -1}, EntryCase{32, 0}, EntryCase{33, 1},
                                           EntryCase{44, 12}, EntryCase{54, 22}, EntryCase{55, -1},
                                           EntryCase{100, -1}, EntryCase{127, -1}, EntryCase{128, -1},
                                           EntryCase{160, -1}, EntryCase{182, -1}, EntryCase{200, -1},
                                           EntryCase{255, -1}),
                         [](const auto& info) { return "Entry" + std::to_string(info.param.entry); });
