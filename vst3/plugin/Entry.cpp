// The module's exported entry points: the factory, and the load and unload hooks of each platform.
#include "vst3/plugin/Vst3Factory.h"

#if defined(_WIN32)
#define KELTO_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define KELTO_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KELTO_VST3_EXPORT v3::IPluginFactory* KELTO_VST3_CALL GetPluginFactory() { return vst3shell::moduleFactory(); }

// Nothing is set up per module: every instance makes its own tables.
#if defined(_WIN32)
KELTO_VST3_EXPORT bool InitDll() { return true; }
KELTO_VST3_EXPORT bool ExitDll() { return true; }
#else
KELTO_VST3_EXPORT bool ModuleEntry(void*) { return true; }
KELTO_VST3_EXPORT bool ModuleExit() { return true; }
#endif
