// The LV2 plug-in's port indexes, shared by its DSP binary, its UI and the generator of its description.
#pragma once

#include <cstdint>

#include "params/ParamIndex.h"

// Audio first, then one control input per parameter in the table's order, then the atom ports.
// Sessions store port symbols, and hosts the indexes of a loaded description: both stay as they
// are, and a new port goes at the end.
enum KeltoPort : uint32_t {
    kPortInputLeft = 0,
    kPortInputRight = 1,
    kPortOutputLeft = 2,
    kPortOutputRight = 3,
    kPortFirstParameter = 4,  // parameter i is port kPortFirstParameter + i
    kPortControl = kPortFirstParameter + kNumParams,  // atom input: MIDI, time position, UI messages
    kPortNotify,  // atom output: what the plug-in tells its UI
    kPortTime,    // atom input: the time position only, for hosts that feed it only to such a port
    kNumPorts,
};

constexpr uint32_t parameterPort(int32_t index) { return kPortFirstParameter + static_cast<uint32_t>(index); }
