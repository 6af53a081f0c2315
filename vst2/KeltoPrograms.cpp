// The effect's program calls: selecting a program of the bank, and naming and listing programs.
#include "vst2/Kelto.h"

// Without a bank (its allocation failed) the core ignores every program call and names read as
// empty.

VstInt32 Kelto::getProgram() { return instance.currentProgram(); }

// User-interface thread. The host is not sent automation for the program's sets.
void Kelto::setProgram(VstInt32 program) { instance.selectProgram(program); }

// User-interface thread. At most 24 characters are kept.
void Kelto::setProgramName(char* name) { instance.renameProgram(name); }

// User-interface thread. The host receives at most 24 characters and the terminator.
void Kelto::getProgramName(char* name) {
    if (name && !instance.programName(instance.currentProgram(), name)) *name = 0;
}

// User-interface thread. The category is not used.
bool Kelto::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    return instance.programName(index, text);
}
