// The 32 factory programs as presets: the preset-discovery factory that lists them and the preset-load call that selects one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "clap/ClapEntry.h"
#include "clap/ClapInstance.h"
#include "params/ProgramBank.h"

namespace kelto_clap {

namespace {

// Offers the factory bank to a CLAP host in two halves that meet at the load key. The discovery
// factory hands out a provider, which declares one location inside the plug-in and then reports
// each program's name with its number as the key. When the host passes such a key back, loadPreset
// turns it into a program number and selects that program in the core. The key written while
// listing must therefore stay one that programOfKey accepts.
constexpr char kProviderId[] = "com.qelplugins.kelto.factory-programs";
constexpr char kLocationName[] = "Kelto factory programs";

const clap::PresetProviderDescriptor kProviderDescriptor{clap::kKeltoVersion, kProviderId, "Kelto factory programs",
                                                         "Qel Plugins"};

// The load key of program p is its number, "0" to "31"; anything else is no program.
int32_t programOfKey(const char* key) {
    if (!key || !*key) return -1;
    char* end = nullptr;
    const long number = std::strtol(key, &end, 10);
    // The whole text must be a number: "5x" stops at the x and is refused. A number too large for
    // long comes back from strtol as LONG_MAX, so the range test refuses it too.
    if (*end != 0 || key[0] == '-' || key[0] == '+' || number >= kNumPrograms) return -1;
    // "0" passes, while "07" would otherwise read as program 7 under a second key.
    if (key[0] == '0' && key[1] != 0) return -1;  // one spelling per program
    return static_cast<int32_t>(number);
}

// The host holds only a pointer to record; its providerData leads back to the whole object, which
// lives from createProvider until providerDestroy.
struct Provider {
    clap::PresetProvider record{};
    const clap::PresetIndexer* indexer = nullptr;
};

Provider& providerOf(const clap::PresetProvider* provider) { return *static_cast<Provider*>(provider->providerData); }

// The indexer's thread, which may be any thread but only one at a time.
bool providerInit(const clap::PresetProvider* provider) {
    const clap::PresetIndexer* indexer = providerOf(provider).indexer;
    if (!indexer || !indexer->declareLocation) return false;
    const clap::PresetLocation location{clap::kPresetIsFactoryContent, kLocationName, clap::kPresetLocationPlugin,
                                        nullptr};
    return indexer->declareLocation(indexer, &location);
}

void providerDestroy(const clap::PresetProvider* provider) { delete &providerOf(provider); }

bool providerMetadata(const clap::PresetProvider*, uint32_t kind, const char* /*location*/,
                      const clap::PresetMetadataReceiver* receiver) {
    if (!receiver || !receiver->beginPreset || kind != clap::kPresetLocationPlugin) return false;
    const clap::UniversalPluginId pluginId{"clap", kDescriptor.id};
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        char name[kProgramNameSize + 1];
        // The precision stops the read after 24 characters, even if the stored name has no
        // terminator by then.
        std::snprintf(name, sizeof name, "%.24s", factoryBank[p].name);
        char key[8];
        std::snprintf(key, sizeof key, "%d", static_cast<int>(p));
        // False from the receiver ends the listing early, which still counts as success. The calls
        // below add to the preset just begun, so they must follow this one.
        if (!receiver->beginPreset(receiver, name, key)) return true;
        if (receiver->addPluginId) receiver->addPluginId(receiver, &pluginId);
        if (receiver->setFlags) receiver->setFlags(receiver, clap::kPresetIsFactoryContent);
    }
    return true;
}

const void* providerExtension(const clap::PresetProvider*, const char*) { return nullptr; }

uint32_t providerCount(const clap::PresetDiscoveryFactory*) { return 1; }

const clap::PresetProviderDescriptor* providerDescriptor(const clap::PresetDiscoveryFactory*, uint32_t index) {
    return index == 0 ? &kProviderDescriptor : nullptr;
}

const clap::PresetProvider* createProvider(const clap::PresetDiscoveryFactory*, const clap::PresetIndexer* indexer,
                                           const char* providerId) {
    if (!indexer || !providerId || std::strcmp(providerId, kProviderId) != 0 || !entryInitialised()) return nullptr;
    // Without nothrow, a failed allocation would throw through the host's C call; here it becomes
    // null.
    Provider* provider = new (std::nothrow) Provider;
    if (!provider) return nullptr;
    // Only stored here; the indexer is first called in providerInit.
    provider->indexer = indexer;
    provider->record = {&kProviderDescriptor, provider,          &providerInit, &providerDestroy, &providerMetadata,
                        &providerExtension};
    return &provider->record;
}

}  // namespace

const clap::PresetDiscoveryFactory kPresetDiscoveryFactory{&providerCount, &providerDescriptor, &createProvider};

// Main thread. A factory program is selected as a VST2 host's setProgram does; files are not Kelto's.
bool ClapInstance::loadPreset(uint32_t kind, const char* location, const char* loadKey) {
    const int32_t program = kind == clap::kPresetLocationPlugin ? programOfKey(loadKey) : -1;
    if (program < 0 || !onMainThread()) {
        if (hostPresetLoad && hostPresetLoad->onError)
            hostPresetLoad->onError(host, kind, location, loadKey, 0, "no such Kelto program");
        return false;
    }
    // The program must change before the host is told, since a rescan reads the values back from
    // the core.
    core.selectProgram(program);
    tellHostValuesChanged();
    if (hostPresetLoad && hostPresetLoad->loaded) hostPresetLoad->loaded(host, kind, location, loadKey);
    return true;
}

}  // namespace kelto_clap
