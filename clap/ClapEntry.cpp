// The module's one export, clap_entry: init and deinit counted, the plug-in factory with Kelto's descriptor, and the preset-discovery factory.
#include "clap/ClapEntry.h"

#include <atomic>
#include <cstring>
#include <new>

#include "clap/ClapInstance.h"

#ifndef KELTO_VERSION
#error "the build defines KELTO_VERSION"
#endif

namespace kelto_clap {

namespace {

constexpr const char* kFeatures[] = {"audio-effect", "stereo", "frequency-shifter", nullptr};

// Hosts may call init again and deinit as often; only the last deinit ends the module's life.
std::atomic<int32_t> initCount{0};

uint32_t pluginCount(const clap::PluginFactory*) { return 1; }

const clap::PluginDescriptor* pluginDescriptor(const clap::PluginFactory*, uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

// Host's main thread.
const clap::Plugin* createPlugin(const clap::PluginFactory*, const clap::Host* host, const char* pluginId) {
    if (!entryInitialised() || !host || !pluginId || std::strcmp(pluginId, kDescriptor.id) != 0) return nullptr;
    if (!clap::versionIsCompatible(host->version)) return nullptr;
    ClapInstance* instance = new (std::nothrow) ClapInstance(host);
    return instance ? instance->plugin() : nullptr;
}

constexpr clap::PluginFactory kPluginFactory{&pluginCount, &pluginDescriptor, &createPlugin};

bool entryInit(const char* /*modulePath*/) {
    initCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// A deinit without an init changes nothing.
void entryDeinit() {
    int32_t count = initCount.load(std::memory_order_relaxed);
    while (count > 0 && !initCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

const void* entryFactory(const char* factoryId) {
    if (!factoryId || !entryInitialised()) return nullptr;
    if (std::strcmp(factoryId, clap::kPluginFactoryId) == 0) return &kPluginFactory;
    if (std::strcmp(factoryId, clap::kPresetDiscoveryFactoryId) == 0 ||
        std::strcmp(factoryId, clap::kPresetDiscoveryFactoryIdCompat) == 0)
        return &kPresetDiscoveryFactory;
    return nullptr;
}

}  // namespace

const clap::PluginDescriptor kDescriptor{
    clap::kKeltoVersion,
    "com.qelplugins.kelto",
    "Kelto",
    "Qel Plugins",
    "",
    "",
    "",
    KELTO_VERSION,
    "Stereo frequency shifter with feedback delay, notches and two LFOs",
    kFeatures,
};

bool entryInitialised() { return initCount.load(std::memory_order_relaxed) > 0; }

}  // namespace kelto_clap

#ifdef _WIN32
#define KELTO_CLAP_EXPORT __declspec(dllexport)
#else
#define KELTO_CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KELTO_CLAP_EXPORT const clap::PluginEntry clap_entry{
    clap::kKeltoVersion,
    &kelto_clap::entryInit,
    &kelto_clap::entryDeinit,
    &kelto_clap::entryFactory,
};
