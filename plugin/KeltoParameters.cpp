// The effect's parameter calls: setting, reading, and the names, labels and value texts for the host.
#include <atomic>
#include <cstring>

#include "params/ParamDisplay.h"
#include "params/ParamTable.h"
#include "plugin/Kelto.h"

// User-interface or audio thread (host automation, program loading, MIDI, the editor). The value
// is stored as given (an LFO bank quantised) and converted at once; the engine picks the new
// targets up at its next control update.
void Kelto::setParameter(VstInt32 index, float value) {
    // curProgram changes on the user-interface thread (setProgram) while sets may come on the
    // audio thread: read it whole.
    const VstInt32 program = std::atomic_ref<VstInt32>(curProgram).load(std::memory_order_relaxed);
    ProgramRecord* current =
        programs && static_cast<uint32_t>(program) < static_cast<uint32_t>(kNumPrograms) ? &programs[program] : nullptr;
    storeParameter(index, value, current);
    tellEditor(index, value);
}

// Any thread. 0 for an index outside 0-22.
float Kelto::getParameter(VstInt32 index) {
    return isParamIndex(index) ? params.paramValues[index].load(std::memory_order_relaxed) : 0.0f;
}

// User-interface thread. Names and labels are at most 8 characters; nothing is written for an
// index outside 0-22 or a null buffer.
void Kelto::getParameterName(VstInt32 index, char* text) {
    if (text && isParamIndex(index)) std::strcpy(text, paramTable[index].name);
}

void Kelto::getParameterLabel(VstInt32 index, char* label) {
    if (label && isParamIndex(index)) std::strcpy(label, paramTable[index].label);
}

// User-interface thread.
void Kelto::getParameterDisplay(VstInt32 index, char* text) { formatParameterDisplay(params, index, text); }
