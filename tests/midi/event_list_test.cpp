// Damaged event lists from a host: skipped without reading past them, the answer is still 1.
#include <gtest/gtest.h>

#include <climits>

#include "tests/midi/ConfigFolder.h"
#include "tests/midi/EventList.h"
#include "tests/support/ModuleFixture.h"

using midi_test::Bytes;
using midi_test::ConfigFolder;
using midi_test::EventList;
using midi_test::kBindMix;
using midi_test::fileBytes;
using midi_test::midiEvent;
using testing_support::newInstance;

namespace {

// Sends the plug-in event lists with odd pointers, counts and headers, and finds out which events
// acted. The fixture stores a data file that binds every controller to one parameter and then
// creates the instance, so a control change that is read shows up as an automation call to the
// host. Each test sends a list, expects the answer 1 and checks the recorded calls. Where it
// matters which event acted, the events carry different values: 127 arrives as 1.0 and 0 as 0.0.
class EventListInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The map is read when an instance is created, so the file has to be in place before
        // newInstance().
        folder_.writeData(fileBytes({}, Bytes(midi_test::kMap, kBindMix)));  // every controller on MIX
        fx_ = newInstance();
        ASSERT_TRUE(fx_);
        // Drops what the host recorded during creation, so the tests count only the calls their
        // own list caused.
        fx_->clearCalls();
    }
    // With every controller bound, zero here means that no control change in the list was acted
    // on.
    size_t automationCount() const { return fx_->calls(audioMasterAutomate).size(); }

    // Has to stay above fx_: members are destroyed in reverse order, so the instance goes while
    // its folder object still exists.
    ConfigFolder folder_;
    std::unique_ptr<host::HostedEffect> fx_;
};

}  // namespace

TEST_F(EventListInput, NullListAnswersOne) {
    EXPECT_EQ(fx_->sendEvents(nullptr), 1);
    EXPECT_EQ(automationCount(), 0u);
}

TEST_F(EventListInput, EmptyListAnswersOne) {
    EventList events;
    EXPECT_EQ(fx_->sendEvents(events.list()), 1);
    EXPECT_EQ(automationCount(), 0u);
}

// Counts that cannot describe the list: the two slots are never read.
class ImpossibleCount : public EventListInput, public ::testing::WithParamInterface<VstInt32> {};

TEST_P(ImpossibleCount, SkipsTheList) {
    EventList events;
    events.add(midiEvent(0xB0, 7, 127));
    events.add(midiEvent(0xB0, 8, 127));
    EXPECT_EQ(fx_->sendEvents(events.listWithCount(GetParam())), 1);
    EXPECT_EQ(automationCount(), 0u) << "count " << GetParam();
}

// A sign check alone does not stop the two positive values. 1 << 20 is 1048576, while
// ManyEventsInOneListAllAct needs 1000 to pass, so the upper limit lies between them.
INSTANTIATE_TEST_SUITE_P(Counts, ImpossibleCount, ::testing::Values(-1, -2, INT_MIN, 1 << 20, INT_MAX));

TEST_F(EventListInput, CountBelowTheSlotsReadsOnlyThatMany) {
    EventList events;
    events.add(midiEvent(0xB0, 7, 127));
    // If this slot were read, its value 0 would add a second call with 0.0.
    events.add(midiEvent(0xB0, 8, 0));
    EXPECT_EQ(fx_->sendEvents(events.listWithCount(1)), 1);
    auto calls = fx_->calls(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opt, 1.0f);
}

TEST_F(EventListInput, NullEventPointersAreSkippedAndTheRestStillAct) {
    EventList events;
    events.addNull();
    events.add(midiEvent(0xB0, 7, 127));
    events.addNull();
    events.addNull();
    events.add(midiEvent(0xB0, 7, 0));
    events.addNull();
    EXPECT_EQ(fx_->sendEvents(events.list()), 1);
    auto calls = fx_->calls(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].opt, 1.0f);
    EXPECT_EQ(calls[1].opt, 0.0f);
}

// Events that are not MIDI events, or too small to hold the three message bytes, are not read
// as control changes even when their bytes say 0xB0.
struct BadEvent {
    const char* name;
    VstInt32 type;
    VstInt32 byteSize;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const BadEvent& c, std::ostream* os) { *os << c.name; }

class BadEventHeader : public EventListInput, public ::testing::WithParamInterface<BadEvent> {};

// The bad event carries 127 and the good one 0, so a single call with 0.0 can only come from the
// good one.
TEST_P(BadEventHeader, IsSkippedAndTheNextEventStillActs) {
    EventList events;
    VstMidiEvent bad = midiEvent(0xB0, 7, 127);
    bad.type = GetParam().type;
    bad.byteSize = GetParam().byteSize;
    events.add(bad);
    events.add(midiEvent(0xB1, 7, 0));
    EXPECT_EQ(fx_->sendEvents(events.list()), 1);
    auto calls = fx_->calls(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opt, 0.0f);
}

// Each case breaks one field: the wrong types keep size 32, the wrong sizes keep type 1. Size 23
// is one below the smallest that GoodEventSize accepts, and -32 would look large if compared as
// unsigned.
INSTANTIATE_TEST_SUITE_P(Headers, BadEventHeader,
                         ::testing::Values(BadEvent{"TypeZero", 0, 32}, BadEvent{"Audio", 2, 32},
                                           BadEvent{"Video", 3, 32}, BadEvent{"Parameter", 4, 32},
                                           BadEvent{"Trigger", 5, 32}, BadEvent{"Sysex", 6, 32},
                                           BadEvent{"Negative", -1, 32}, BadEvent{"SizeZero", 1, 0},
                                           BadEvent{"SizeNegative", 1, -32}, BadEvent{"HeaderOnly", 1, 8},
                                           BadEvent{"ShortOfTheBytes", 1, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both ways hosts count byteSize, with or without the eight header bytes, are accepted.
class GoodEventSize : public EventListInput, public ::testing::WithParamInterface<VstInt32> {};

TEST_P(GoodEventSize, IsRead) {
    EventList events;
    VstMidiEvent event = midiEvent(0xB0, 7, 127);
    event.byteSize = GetParam();
    events.add(event);
    EXPECT_EQ(fx_->sendEvents(events.list()), 1);
    EXPECT_EQ(automationCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GoodEventSize, ::testing::Values(24, 32, 48));

TEST_F(EventListInput, ManyEventsInOneListAllAct) {
    EventList events;
    // Cycles through all 16 channels and all 128 values, so call 127 carries 127 (1.0) and call
    // 128 starts again at 0 (0.0).
    for (int i = 0; i < 1000; ++i) events.add(midiEvent(static_cast<uint8_t>(0xB0 | (i & 15)), 7, i & 127));
    EXPECT_EQ(fx_->sendEvents(events.list()), 1);
    auto calls = fx_->calls(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 1000u);
    EXPECT_EQ(calls[127].opt, 1.0f);
    EXPECT_EQ(calls[128].opt, 0.0f);
}
