// The module's entry point, exported as VSTPluginMain and, for older hosts, as main.
#include <new>

#include "vst2/Kelto.h"

// On Windows the export list is Kelto.def, which also adds main as an alias; on Linux the symbol
// is made visible here and the version script keeps everything else local.
#ifdef _WIN32
#define KELTO_EXPORT
#else
#define KELTO_EXPORT __attribute__((visibility("default")))
#endif

// Host's main or user-interface thread.
extern "C" KELTO_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    // A host that answers version 0 predates the interface we speak.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    Kelto* effect = new (std::nothrow) Kelto(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}

#ifndef _WIN32
// `main` cannot be declared with this signature in C++, so a second function carries the
// assembler name.
extern "C" KELTO_EXPORT AEffect* keltoLegacyEntry(audioMasterCallback audioMaster) __asm__("main");

extern "C" AEffect* keltoLegacyEntry(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif
