// The LV2 instance's state: the core's state blob stored as one atom:Chunk under KELTO__state.
//
// The control ports carry the 23 values, and hosts save and set them on their own; what they cannot
// carry is the bank the user edited (the 32 records and names) and the current program, so the
// whole blob is stored. Restore order, as lilv and the hosts on it do it: restore() first, then the
// host writes its saved port values. The restored values become what the ports are compared with,
// so a port the host sets to the value it saved (the usual case) changes nothing, and a port that
// holds another value is taken up at the next run like any port change: the host's ports win.
// A value that only a MIDI controller or learn had set (the ports never showed it) therefore
// comes back as the host's port says.
#include "lv2/plugin/KeltoLv2State.h"

#include <bit>

#include "lv2/plugin/KeltoLv2.h"

namespace {

constexpr uint32_t kAllValues = (1u << kNumParams) - 1u;

}  // namespace

// Any thread, also during run: the core's saveState reads only whole values. Without a URID map
// there is no key to store under.
LV2_State_Status KeltoLv2::saveState(LV2_State_Store_Function store, LV2_State_Handle handle) const {
    if (!mapped || !store) return LV2_STATE_ERR_NO_FEATURE;
    uint8_t blob[KeltoCore::kStateSize];
    const size_t size = core.saveState(blob, sizeof blob);
    if (size == 0) return LV2_STATE_ERR_UNKNOWN;
    // The bytes are little-endian whatever the machine: plain data, portable between machines.
    return store(handle, urids.stateBlob, blob, size, urids.atomChunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// The instantiation threading class: no run, activate or other call on this instance meanwhile,
// so the fields the audio thread owns may be written here. A state without our property (a
// factory preset, a state saved by a host from the ports alone) leaves the instance to its ports.
// A blob that is short, damaged, foreign or newer, or not a chunk, is refused and nothing changes.
LV2_State_Status KeltoLv2::restoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!mapped || !retrieve) return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* value = retrieve(handle, urids.stateBlob, &size, &type, &flags);
    if (!value) return LV2_STATE_SUCCESS;
    if (type != urids.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (core.loadState(static_cast<const uint8_t*>(value), size) != StateResult::loaded) return LV2_STATE_ERR_UNKNOWN;

    for (int32_t k = 0; k < kNumParams; ++k) lastPortBits[k] = std::bit_cast<uint32_t>(core.parameter(k));
    // The UI hears every value and the learn state at the next run.
    pendingValues = kAllValues;
    pendingLearn = true;
    return LV2_STATE_SUCCESS;
}

namespace {

KeltoLv2* self(LV2_Handle handle) { return static_cast<KeltoLv2*>(handle); }

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
    return self(handle)->saveState(store, state);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
    return self(handle)->restoreState(retrieve, state);
}

}  // namespace

const LV2_State_Interface keltoLv2StateInterface = {save, restore};
