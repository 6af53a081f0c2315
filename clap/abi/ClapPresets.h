// Our declarations of CLAP's preset-load extension and the preset-discovery factory.
#pragma once

#include <cstdint>

#include "clap/abi/ClapBase.h"

namespace clap {

// Gives the binary layout for two separate jobs: loading one preset into a running instance, and
// letting a host index presets without creating an instance. For indexing, the host gets a
// provider from the factory, and the provider's init declares file types, locations and soundpacks
// to the indexer. The host then calls getMetadata for what it finds, and the provider reports
// presets through the receiver. A location kind, location and load key found that way are what
// fromLocation later takes.
enum PresetLocationKind : uint32_t {
    kPresetLocationFile = 0,
    kPresetLocationPlugin = 1,  // presets inside the module; the location is null
};

// Bits that can be combined, for locations and soundpacks as well as single presets; a preset
// without flags of its own takes those of its location.
enum PresetFlags : uint32_t {
    kPresetIsFactoryContent = 1u << 0,
    kPresetIsUserContent = 1u << 1,
    kPresetIsDemoContent = 1u << 2,
    kPresetIsFavorite = 1u << 3,
};

inline constexpr char kExtPresetLoad[] = "clap.preset-load";
// The name the extension had before 1.2, which some hosts still ask for.
inline constexpr char kExtPresetLoadCompat[] = "clap.preset-load.draft/2";

// The load key picks one preset out of a location that holds several, and may be null for a file
// holding just one.
struct PluginPresetLoad {
    bool (*fromLocation)(const Plugin* plugin, uint32_t locationKind, const char* location, const char* loadKey);
};

// Reports the outcome of fromLocation with the same kind, location and key, so the host can match
// it to the preset in its browser.
struct HostPresetLoad {
    void (*onError)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey, int32_t osError,
                    const char* message);
    void (*loaded)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey);
};

inline constexpr char kPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
inline constexpr char kPresetDiscoveryFactoryIdCompat[] = "clap.preset-discovery-factory/draft-2";

// Pairs the id with its plug-in format, since ids of different formats could otherwise be
// confused.
struct UniversalPluginId {
    const char* abi;  // "clap"
    const char* id;
};

using Timestamp = uint64_t;  // seconds since 1970; 0 unknown

// Calls are order dependent: beginPreset opens a preset and the details that follow belong to it
// until the next beginPreset. When that returns false, the provider should stop reporting for this
// file.
struct PresetMetadataReceiver {
    void* receiverData;
    void (*onError)(const PresetMetadataReceiver* receiver, int32_t osError, const char* message);
    bool (*beginPreset)(const PresetMetadataReceiver* receiver, const char* name, const char* loadKey);
    void (*addPluginId)(const PresetMetadataReceiver* receiver, const UniversalPluginId* pluginId);
    void (*setSoundpackId)(const PresetMetadataReceiver* receiver, const char* soundpackId);
    void (*setFlags)(const PresetMetadataReceiver* receiver, uint32_t flags);
    void (*addCreator)(const PresetMetadataReceiver* receiver, const char* creator);
    void (*setDescription)(const PresetMetadataReceiver* receiver, const char* description);
    void (*setTimestamps)(const PresetMetadataReceiver* receiver, Timestamp created, Timestamp modified);
    void (*addFeature)(const PresetMetadataReceiver* receiver, const char* feature);
    void (*addExtraInfo)(const PresetMetadataReceiver* receiver, const char* key, const char* value);
};

struct PresetFiletype {
    const char* name;
    const char* description;
    // Written without the leading dot; null or empty matches every file.
    const char* fileExtension;
};

struct PresetLocation {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
};

struct PresetSoundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepageUrl;
    const char* vendor;
    const char* imagePath;
    Timestamp releaseTimestamp;
};

// The host's side of indexing; the declare calls belong inside the provider's init.
struct PresetIndexer {
    Version version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* versionText;
    void* indexerData;
    bool (*declareFiletype)(const PresetIndexer* indexer, const PresetFiletype* filetype);
    bool (*declareLocation)(const PresetIndexer* indexer, const PresetLocation* location);
    bool (*declareSoundpack)(const PresetIndexer* indexer, const PresetSoundpack* soundpack);
    const void* (*getExtension)(const PresetIndexer* indexer, const char* extensionId);
};

struct PresetProviderDescriptor {
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
};

// create only makes the object; init must succeed before getMetadata is used, and destroy ends its
// life.
struct PresetProvider {
    const PresetProviderDescriptor* descriptor;
    void* providerData;
    bool (*init)(const PresetProvider* provider);
    void (*destroy)(const PresetProvider* provider);
    bool (*getMetadata)(const PresetProvider* provider, uint32_t locationKind, const char* location,
                        const PresetMetadataReceiver* receiver);
    const void* (*getExtension)(const PresetProvider* provider, const char* extensionId);
};

// Lists descriptors without creating anything; create takes an id from one of them, not an index.
struct PresetDiscoveryFactory {
    uint32_t (*count)(const PresetDiscoveryFactory* factory);
    const PresetProviderDescriptor* (*getDescriptor)(const PresetDiscoveryFactory* factory, uint32_t index);
    const PresetProvider* (*create)(const PresetDiscoveryFactory* factory, const PresetIndexer* indexer,
                                    const char* providerId);
};

}  // namespace clap
