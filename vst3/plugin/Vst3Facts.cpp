// The module's and the class's information, shared by the factory and the moduleinfo.json generator.
#include "vst3/plugin/Vst3Factory.h"

#ifndef KELTO_VERSION
#error "KELTO_VERSION (the project's version) must be defined"
#endif

namespace vst3shell {

const ModuleFacts kModuleFacts = {
    "Kelto",
    "Qel Plugins",
    "",
    "",
    v3::kVstAudioEffectClass,
    "Fx|Modulation",
    KELTO_VERSION,
    "VST 3.7.0",
    v3::kDistributable,
    v3::PFactoryInfo::kUnicode,
};

}  // namespace vst3shell
