// Test helper: the effect class constructed in-process, with a host callback that records automation.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vst2/Kelto.h"
#include "tests/midi/EventList.h"

namespace midi_test {

struct AutomateCall {
    VstInt32 index;
    float value;
};

// One recorder for the whole test program: the callback has no room for a context pointer.
inline std::mutex& automateMutex() {
    static std::mutex mutex;
    return mutex;
}
inline std::vector<AutomateCall>& automateCalls() {
    static std::vector<AutomateCall> calls;
    return calls;
}

inline VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterAutomate) {
        std::lock_guard<std::mutex> lock(automateMutex());
        automateCalls().push_back({index, opt});
    }
    return 0;
}

inline std::vector<AutomateCall> takeAutomateCalls() {
    std::lock_guard<std::mutex> lock(automateMutex());
    std::vector<AutomateCall> calls;
    calls.swap(automateCalls());
    return calls;
}

inline std::unique_ptr<Kelto> newKelto() {
    auto effect = std::make_unique<Kelto>(recordingHost);
    takeAutomateCalls();
    return effect;
}

// Sends one three-byte MIDI message as a one-event list.
inline VstInt32 sendMidi(Kelto& effect, uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent event = midiEvent(status, data1, data2);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return effect.processEvents(&events);
}

}  // namespace midi_test
