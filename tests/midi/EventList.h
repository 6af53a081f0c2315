// Test helper: event lists laid out as hosts lay them out, with room for every pointer they carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vst2/abi/VstConstants.h"
#include "vst2/abi/VstTypes.h"

namespace midi_test {

inline VstMidiEvent midiEvent(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames = 0) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

// Owns the events and a VstEvents header followed by exactly as many pointer slots as events
// (at least the two the record declares), so reading past the last slot is an error that the
// address sanitizer reports.
class EventList {
public:
    void add(const VstMidiEvent& event) {
        midi_.push_back(std::make_unique<VstMidiEvent>(event));
        pointers_.push_back(reinterpret_cast<VstEvent*>(midi_.back().get()));
    }
    void addSysex(const std::vector<char>& dump) {
        auto sysex = std::make_unique<VstMidiSysexEvent>();
        std::memset(sysex.get(), 0, sizeof *sysex);
        sysex->type = kVstSysExType;
        sysex->byteSize = sizeof(VstMidiSysexEvent);
        dumps_.push_back(dump);
        sysex->dumpBytes = static_cast<VstInt32>(dump.size());
        sysex->sysexDump = dumps_.back().data();
        pointers_.push_back(reinterpret_cast<VstEvent*>(sysex.get()));
        sysex_.push_back(std::move(sysex));
    }
    void addNull() { pointers_.push_back(nullptr); }

    // The list, numEvents counting the events added. The heap block is suitably aligned for the record.
    VstEvents* list() {
        size_t slots = pointers_.size() < 2 ? 2 : pointers_.size();
        storage_.assign(offsetof(VstEvents, events) + slots * sizeof(VstEvent*), 0);
        auto* events = reinterpret_cast<VstEvents*>(storage_.data());
        events->numEvents = static_cast<VstInt32>(pointers_.size());
        for (size_t i = 0; i < pointers_.size(); ++i) events->events[i] = pointers_[i];
        return events;
    }
    // The same list with a numEvents that need not match the slots.
    VstEvents* listWithCount(VstInt32 count) {
        VstEvents* events = list();
        events->numEvents = count;
        return events;
    }

private:
    std::vector<std::unique_ptr<VstMidiEvent>> midi_;
    std::vector<std::unique_ptr<VstMidiSysexEvent>> sysex_;
    std::vector<std::vector<char>> dumps_;
    std::vector<VstEvent*> pointers_;
    std::vector<unsigned char> storage_;
};

}  // namespace midi_test
