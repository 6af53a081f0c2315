// The effect's program calls: selecting a program of the bank, and naming and listing programs.
#include <atomic>

#include "params/ProgramBank.h"
#include "plugin/Kelto.h"

namespace {

bool isProgramIndex(VstInt32 index) { return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumPrograms); }

}  // namespace

// Without a bank (its allocation failed) every program call is ignored and names read as empty.

// User-interface thread. The record's values go through setParameter in index order, so each is
// stored back into the record (a bank value quantised) and WAVE is known when BANK forms the
// combined wave index. The host is not sent automation for these sets.
void Kelto::setProgram(VstInt32 program) {
    if (!programs || !isProgramIndex(program)) return;
    // Whole-value accesses: an audio-thread set may read curProgram and write the record meanwhile.
    std::atomic_ref<VstInt32>(curProgram).store(program, std::memory_order_relaxed);
    for (VstInt32 k = 0; k < kNumParams; ++k)
        setParameter(k, std::atomic_ref<float>(programs[program].values[k]).load(std::memory_order_relaxed));
}

// User-interface thread. At most 24 characters are kept.
void Kelto::setProgramName(char* name) {
    if (programs && name && isProgramIndex(curProgram)) storeProgramName(programs[curProgram], name);
}

// User-interface thread. The host receives at most 24 characters and the terminator.
void Kelto::getProgramName(char* name) {
    if (!name) return;
    if (programs && isProgramIndex(curProgram))
        copyProgramName(programs[curProgram], name);
    else
        *name = 0;
}

// User-interface thread. The category is not used.
bool Kelto::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!programs || !text || !isProgramIndex(index)) return false;
    copyProgramName(programs[index], text);
    return true;
}
