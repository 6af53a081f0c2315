// MIDI control of the parameters: control changes through the controller map, and learning bindings.
#include <bit>
#include <cstdint>

#include "plugin/Kelto.h"

namespace {

// The float nearest to 1/127: 127 x this is exactly 1.0 in single precision.
constexpr float kControllerScale = std::bit_cast<float>(0x3C010204u);
static_assert(127.0f * kControllerScale == 1.0f);

constexpr uint8_t kControlChange = 0xB0;
constexpr int8_t kFirstBinding = 32;  // map entry 32 + p binds parameter p

// More events than any host sends for one block; a larger count can only come from a damaged
// list, whose pointer array is then not trusted at all.
constexpr VstInt32 kMaxEventsPerList = 1 << 16;

// Hosts disagree on whether byteSize counts the 8-byte type and size header; either way a MIDI
// event's three message bytes lie within this many bytes.
constexpr VstInt32 kMinMidiEventSize = static_cast<VstInt32>(sizeof(VstMidiEvent)) - 8;

}  // namespace

// Audio thread, before the next processReplacing. Constant work per event, no allocation, no
// lock: the learn fields are relaxed atomics that the editor writes on the user-interface thread.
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

        // Any of the 16 channels: only the message kind in the high nibble counts.
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        if ((status & 0xF0) != kControlChange) continue;
        const unsigned controller = static_cast<uint8_t>(midi->midiData[1]) & 0x7Fu;

        // Learn binds the controller and keeps learn on. The exchange leaves a target that the
        // editor set meanwhile for the next controller.
        if (learnMode.load(std::memory_order_relaxed) == 1) {
            int32_t target = learnTarget.load(std::memory_order_relaxed);
            if (target >= 0 && target < kNumParams) {
                midiMap[controller] = static_cast<uint8_t>(target + kFirstBinding);
                learnTarget.compare_exchange_strong(target, -1, std::memory_order_relaxed);
            }
        }

        // Entries are signed bytes: 128-255 are negative and bind nothing, like 55-127.
        const int32_t entry = static_cast<int8_t>(midiMap[controller]);
        const int32_t parameter = entry - kFirstBinding;
        if (parameter < 0 || parameter >= kNumParams) continue;

        const float value = static_cast<float>(static_cast<uint8_t>(midi->midiData[2]) & 0x7Fu) * kControllerScale;
        setParameterAutomated(parameter, value);
    }
    return 1;
}
