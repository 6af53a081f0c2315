// Our declarations of the CLAP module boundary: version, entry, factory, descriptor, host and plug-in records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace clap {

// The interface version Kelto speaks; a host accepts a module whose major version is 1.
struct Version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
inline constexpr Version kKeltoVersion{1, 2, 2};

using Id = uint32_t;
inline constexpr Id kInvalidId = UINT32_MAX;

inline constexpr size_t kNameSize = 256;
inline constexpr size_t kPathSize = 1024;

struct Host;
struct Plugin;
struct Process;

struct PluginDescriptor {
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* versionText;
    const char* description;
    const char* const* features;  // null-terminated
};

// The host's side, handed to create_plugin; valid for the instance's life.
struct Host {
    Version version;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* versionText;
    const void* (*getExtension)(const Host* host, const char* extensionId);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};

enum ProcessStatus : int32_t {
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

struct Plugin {
    const PluginDescriptor* descriptor;
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    int32_t (*process)(const Plugin* plugin, const Process* process);
    const void* (*getExtension)(const Plugin* plugin, const char* extensionId);
    void (*onMainThread)(const Plugin* plugin);
};

inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";

struct PluginFactory {
    uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};

// The one exported symbol of a module, named clap_entry.
struct PluginEntry {
    Version version;
    bool (*init)(const char* modulePath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};
inline constexpr char kEntrySymbol[] = "clap_entry";

// Hosts load a module whose major version is 1 (1.0.0 and later).
constexpr bool versionIsCompatible(Version v) { return v.major >= 1; }

}  // namespace clap
