// The effect's parameter calls: setting, reading, and the names, labels and value texts for the host.
#include <cstring>

#include "params/ParamDisplay.h"
#include "params/ParamTable.h"
#include "vst2/Kelto.h"

// User-interface or audio thread (host automation, program loading, MIDI, the editor). The core
// stores and derives the value and tells the editor.
void Kelto::setParameter(VstInt32 index, float value) { instance.setParameter(index, value); }

// Any thread. 0 for an index outside 0-22.
float Kelto::getParameter(VstInt32 index) { return instance.parameter(index); }

// User-interface thread. Names and labels are at most 8 characters; nothing is written for an
// index outside 0-22 or a null buffer.
void Kelto::getParameterName(VstInt32 index, char* text) {
    if (text && isParamIndex(index)) std::strcpy(text, paramTable[index].name);
}

void Kelto::getParameterLabel(VstInt32 index, char* label) {
    if (label && isParamIndex(index)) std::strcpy(label, paramTable[index].label);
}

// User-interface thread.
void Kelto::getParameterDisplay(VstInt32 index, char* text) {
    formatParameterDisplay(instance.parameterState(), index, text);
}
