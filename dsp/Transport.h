// The host's tempo, song position and play state as the engine reads them at a control update.
#pragma once

#include <optional>

// Every format's shell fills this from its own host's form; a field the host does not report is
// left empty.
struct HostTransport {
    std::optional<double> tempo;     // quarter notes per minute
    std::optional<double> quarters;  // song position in quarter notes since the song start
    bool playing = false;
};

// Asked once per control update on the audio thread; fills `transport` and must not block.
using TransportQuery = void (*)(void* context, HostTransport& transport);
