// The DSP binary's entry point: the descriptor whose callbacks hand the host's calls to a KeltoLv2 instance.
#include <cstring>
#include <new>

#include "lv2/KeltoUris.h"
#include "lv2/core/lv2.h"
#include "lv2/plugin/KeltoLv2.h"
#include "lv2/plugin/KeltoLv2State.h"
#include "lv2/urid/urid.h"

namespace {

KeltoLv2* self(LV2_Handle handle) { return static_cast<KeltoLv2*>(handle); }

// Instantiation thread. urid:map is optional: without it the atom ports are not used.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*f)->data);
    return new (std::nothrow) KeltoLv2(rate, map);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { self(handle)->connect(port, data); }

void activate(LV2_Handle handle) { self(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) { self(handle)->run(frames); }

void deactivate(LV2_Handle handle) { self(handle)->deactivate(); }

void cleanup(LV2_Handle handle) { delete self(handle); }

// Discovery class: any thread. The state interface saves and restores the user's bank.
const void* extensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_STATE__interface) == 0 ? &keltoLv2StateInterface : nullptr;
}

const LV2_Descriptor descriptor = {
    KELTO_URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

// Any thread the host loads plug-ins on. One plug-in in this binary.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
