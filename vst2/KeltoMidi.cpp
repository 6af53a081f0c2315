// MIDI control of the parameters from the host's event lists: each MIDI event to the core, its sets to the host.
#include <cstdint>

#include "vst2/Kelto.h"

namespace {

// More events than any host sends for one block; a larger count can only come from a damaged
// list, whose pointer array is then not trusted at all.
constexpr VstInt32 kMaxEventsPerList = 1 << 16;

// Hosts disagree on whether byteSize counts the 8-byte type and size header; either way a MIDI
// event's three message bytes lie within this many bytes.
constexpr VstInt32 kMinMidiEventSize = static_cast<VstInt32>(sizeof(VstMidiEvent)) - 8;

}  // namespace

// Audio thread, before the next processReplacing. Constant work per event, no allocation, no
// lock. A bound controller's value reaches the host as automation, event by event.
VstInt32 Kelto::processEvents(VstEvents* events) {
    if (!events || events->numEvents <= 0 || events->numEvents > kMaxEventsPerList) return 1;

    const VstInt32 count = events->numEvents;
    // The host's pointer array runs past the two slots the record declares: read it through a
    // pointer, not through the declared array.
    VstEvent* const* slots = events->events;
    for (VstInt32 i = 0; i < count; ++i) {
        const VstEvent* event = slots[i];
        if (!event || event->type != kVstMidiType || event->byteSize < kMinMidiEventSize) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);

        instance.midiMessage(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                             static_cast<uint8_t>(midi->midiData[2]));
        // As setParameterAutomated reports a set: the core has set the value and told the editor.
        int32_t index;
        float value;
        while (instance.nextHostChange(index, value))
            if (audioMaster) audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
    }
    return 1;
}
