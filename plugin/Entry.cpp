// The module's entry point, exported as VSTPluginMain and, for older hosts, as main.
#include <new>

#include "plugin/Kelto.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    // A host that answers version 0 predates the interface we speak.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    Kelto* effect = new (std::nothrow) Kelto(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}

// `main` cannot be declared with this signature in C++, so a second function carries the
// assembler name.
extern "C" __attribute__((visibility("default"))) AEffect* keltoLegacyEntry(audioMasterCallback audioMaster) __asm__("main");

extern "C" AEffect* keltoLegacyEntry(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
