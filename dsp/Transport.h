// The host's tempo and song position as the engine reads them at a control update.
#pragma once

#include <cstdint>

// Flag bits as the host reports them.
constexpr int32_t kTransportPpqPosValid = 0x200;
constexpr int32_t kTransportTempoValid = 0x400;

struct TransportInfo {
    int32_t flags = 0;   // no flags: no time information
    double tempo = 0.0;  // beats per minute
    double ppqPos = 0.0; // quarter notes since the song start
};

// Asked once per control update on the audio thread; fills `info` and must not block.
using TransportQuery = void (*)(void* context, TransportInfo& info);
