// Event lists as hosts build them: longer than the two slots the record declares.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

// A list of `count` events in one block of memory, as a host allocates it.
struct EventList {
    std::vector<VstMidiEvent> records;
    std::vector<unsigned char> bytes;
    explicit EventList(size_t count) : records(count), bytes(sizeof(VstEvents) + count * sizeof(VstEvent*)) {
        auto* list = reinterpret_cast<VstEvents*>(bytes.data());
        list->numEvents = static_cast<VstInt32>(count);
        VstEvent** slots = list->events;
        for (size_t i = 0; i < count; ++i) {
            records[i].type = kVstMidiType;
            records[i].byteSize = sizeof(VstMidiEvent);
            slots[i] = reinterpret_cast<VstEvent*>(&records[i]);
        }
    }
    VstEvents* list() { return reinterpret_cast<VstEvents*>(bytes.data()); }
};

}  // namespace

// Controllers bound through the user's data file: the last events of a long list count as much as
// the first. Under clang's UndefinedBehaviorSanitizer a read of the slots through the declared
// two-element array is reported; the fuzz corpus replays that case.
TEST(EventLists, ControlChangesLateInALongListTakeEffect) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/kelto-events-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir(pattern);
    fs::create_directories(dir / "Kelto");
    unsigned char file[192] = {};
    for (int c = 0; c < 128; ++c) file[64 + c] = 31;
    file[64 + 20] = 32 + kMix;
    file[64 + 21] = 32 + kFeedback;
    std::FILE* f = std::fopen((dir / "Kelto" / "Kelto.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file, 1, sizeof file, f), sizeof file);
    std::fclose(f);
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", pattern, 1), 0);

    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    fx->setParameter(kMix, 0.5f);
    fx->setParameter(kFeedback, 0.5f);
    EventList events(40);
    for (size_t i = 0; i < 40; ++i) {
        events.records[i].midiData[0] = static_cast<char>(0x90);  // notes, which change nothing
        events.records[i].midiData[1] = 60;
        events.records[i].midiData[2] = 100;
    }
    const char late[2][3] = {{char(0xB3), 20, 0}, {char(0xBF), 21, 127}};
    std::copy(late[0], late[0] + 3, events.records[30].midiData);
    std::copy(late[1], late[1] + 3, events.records[39].midiData);
    EXPECT_EQ(fx->sendEvents(events.list()), 1);
    EXPECT_EQ(fx->getParameter(kMix), 0.0f);
    EXPECT_EQ(fx->getParameter(kFeedback), 1.0f);
    fx->close();
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
}

// Learn is off and no controller is bound, so only the plain reading of every event is exercised;
// the sanitizer builds check that no slot past the second is read out of bounds.
TEST(EventLists, EveryEventOfALongListIsRead) {
    auto fx = startedInstance();
    ASSERT_TRUE(fx);
    for (size_t count : {1u, 2u, 3u, 16u, 200u}) {
        EventList events(count);
        for (size_t i = 0; i < count; ++i) {
            events.records[i].midiData[0] = static_cast<char>(0xB0 | (i % 16));
            events.records[i].midiData[1] = static_cast<char>(i % 128);
            events.records[i].midiData[2] = 64;
        }
        EXPECT_EQ(fx->sendEvents(events.list()), 1) << count;
    }
}
