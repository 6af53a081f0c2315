// The 32 factory programs through the preset-discovery factory and preset-load, equal to the VST2 module's programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/ParamIndex.h"
#include "tests/clap/ClapFixture.h"
#include "tests/support/ModuleFixture.h"

namespace {

// Runs the module's preset provider against a recording host and compares its report with the VST2
// module's programs, then loads presets by key and compares the parameter values. discover() needs
// its order of calls: create, then init, by whose end Indexer has the locations, then getMetadata
// for each location, which reports presets to Receiver, and destroy last. Both callback records
// lead back to one Found, which Indexer owns and discover() returns as a copy. The load tests also
// read the counters in the plugin's log.
struct Found {
    std::vector<clap::PresetLocation> locations;
    std::vector<std::string> locationNames;
    std::vector<std::pair<std::string, std::string>> presets;  // name, load key
    std::vector<std::string> pluginIds;
    std::vector<uint32_t> flags;
    int stopAfter = -1;  // begin_preset answers false from this preset on
};

const clap::PresetDiscoveryFactory* discovery() {
    return static_cast<const clap::PresetDiscoveryFactory*>(
        clap_test::clapModule()->factory(clap::kPresetDiscoveryFactoryId));
}

// Must stay where it was built: the record carries this, so a copied Indexer would still report
// into the first one.
struct Indexer {
    Found found;
    clap::PresetIndexer record{};
    Indexer() {
        record = {clap::kKeltoVersion, "test indexer", "Qel Plugins", "", "1", this, &filetype, &location, &soundpack,
                  &extension};
    }
    static Found& of(const clap::PresetIndexer* i) { return static_cast<Indexer*>(i->indexerData)->found; }
    static bool filetype(const clap::PresetIndexer*, const clap::PresetFiletype*) { return true; }
    static bool location(const clap::PresetIndexer* i, const clap::PresetLocation* l) {
        // Copies the record but not the strings it points to, so once the provider is destroyed
        // only its plain fields and null checks are fit to use.
        of(i).locations.push_back(*l);
        of(i).locationNames.push_back(l->name ? l->name : "");
        return true;
    }
    static bool soundpack(const clap::PresetIndexer*, const clap::PresetSoundpack*) { return true; }
    static const void* extension(const clap::PresetIndexer*, const char*) { return nullptr; }
};

// Writes into a Found it does not own, which must outlive it; like Indexer it may not be copied,
// as the record carries this.
struct Receiver {
    Found& found;
    clap::PresetMetadataReceiver record{};
    explicit Receiver(Found& f) : found(f) {
        record.receiverData = this;
        record.onError = [](const clap::PresetMetadataReceiver*, int32_t, const char*) {};
        record.beginPreset = [](const clap::PresetMetadataReceiver* r, const char* name, const char* key) {
            Found& f = static_cast<Receiver*>(r->receiverData)->found;
            // With stopAfter 3 the calls that find 0, 1 and 2 presets are accepted; the fourth
            // finds 3 and answers false before storing anything. A negative value sets no limit.
            if (f.stopAfter >= 0 && static_cast<int>(f.presets.size()) >= f.stopAfter) return false;
            f.presets.emplace_back(name, key);
            return true;
        };
        record.addPluginId = [](const clap::PresetMetadataReceiver* r, const clap::UniversalPluginId* id) {
            // Joins abi and id with a colon, so one string comparison checks both.
            static_cast<Receiver*>(r->receiverData)->found.pluginIds.push_back(std::string(id->abi) + ":" + id->id);
        };
        record.setFlags = [](const clap::PresetMetadataReceiver* r, uint32_t flags) {
            static_cast<Receiver*>(r->receiverData)->found.flags.push_back(flags);
        };
    }
};

Found discover(int stopAfter = -1) {
    Found result;
    const clap::PresetDiscoveryFactory* f = discovery();
    EXPECT_TRUE(f);
    // EXPECT with an early return, because the ASSERT macros need a function that returns void.
    if (!f) return result;
    EXPECT_EQ(f->count(f), 1u);
    const clap::PresetProviderDescriptor* d = f->getDescriptor(f, 0);
    EXPECT_TRUE(d);
    EXPECT_EQ(f->getDescriptor(f, 1), nullptr);
    Indexer indexer;
    EXPECT_EQ(f->create(f, &indexer.record, "no.such.provider"), nullptr);
    const clap::PresetProvider* provider = f->create(f, &indexer.record, d->id);
    EXPECT_TRUE(provider);
    if (!provider) return result;
    EXPECT_TRUE(provider->init(provider));
    indexer.found.stopAfter = stopAfter;
    Receiver receiver(indexer.found);
    // Walks the vector that Indexer::location appends to, so a provider that declared another
    // location during getMetadata would invalidate this loop. The answer must be true even when
    // the receiver stopped early.
    for (const auto& l : indexer.found.locations)
        EXPECT_TRUE(provider->getMetadata(provider, l.kind, l.location, &receiver.record));
    EXPECT_FALSE(provider->getMetadata(provider, clap::kPresetLocationFile, "/tmp/x.preset", &receiver.record));
    provider->destroy(provider);
    return indexer.found;
}

TEST(ClapPresets, DiscoveryListsTheVst2Programs) {
    const Found found = discover();
    ASSERT_EQ(found.locations.size(), 1u);
    EXPECT_EQ(found.locations[0].kind, clap::kPresetLocationPlugin);
    EXPECT_EQ(found.locations[0].location, nullptr);
    EXPECT_TRUE(found.locations[0].flags & clap::kPresetIsFactoryContent);
    // Fatal on a mismatch, since the loop below indexes presets up to this count.
    ASSERT_EQ(found.presets.size(), static_cast<size_t>(kNumPrograms));
    auto fx = testing_support::newInstance();
    ASSERT_TRUE(fx);
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        EXPECT_EQ(found.presets[p].first, fx->programNameIndexed(p)) << p;
        EXPECT_EQ(found.presets[p].second, std::to_string(p));
    }
    // Comparing whole vectors checks the count too: exactly one id for each preset, and likewise
    // one set of flags below.
    EXPECT_EQ(found.pluginIds, std::vector<std::string>(kNumPrograms, "clap:com.qelplugins.kelto"));
    EXPECT_EQ(found.flags, std::vector<uint32_t>(kNumPrograms, clap::kPresetIsFactoryContent));
}

TEST(ClapPresets, IndexerMayStopEarly) {
    const Found found = discover(3);
    EXPECT_EQ(found.presets.size(), 3u);
}

// Each preset loaded gives the values the VST2 module's setProgram gives, and the host hears of it.
TEST(ClapPresets, LoadSetsTheProgramsValues) {
    auto plugin = clap_test::newPlugin();
    auto fx = testing_support::newInstance();
    ASSERT_TRUE(plugin && fx);
    const auto* load = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    ASSERT_TRUE(load);
    // Covers the first and last program, and returns to 3 after others to show that nothing of
    // them is left over.
    for (int32_t p : {3, 0, 31, 17, 3}) {
        ASSERT_TRUE(load->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, std::to_string(p).c_str()));
        fx->setProgram(p);
        // Equality is exact: widening the VST2 float to double loses nothing.
        for (int32_t i = 0; i < kNumParams; ++i)
            EXPECT_EQ(plugin->value(static_cast<clap::Id>(i)), static_cast<double>(fx->getParameter(i)))
                << "program " << p << " parameter " << i;
    }
    EXPECT_EQ(plugin->log.presetsLoaded, 5);
    EXPECT_GE(plugin->log.rescans, 5);
}

TEST(ClapPresets, BadKeysAreRefused) {
    auto plugin = clap_test::newPlugin();
    ASSERT_TRUE(plugin);
    const auto* load = plugin->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    std::vector<double> before;
    for (clap::Id i = 0; i < static_cast<clap::Id>(kNumParams); ++i) before.push_back(plugin->value(i));
    // Only the plain decimal spelling counts as a key. 32 is one past the last program, 07 and +3
    // would pass a lenient number parser, and the twenty nines overflow 64 bits.
    for (const char* key : {"32", "-1", "", "07", "+3", "3x", "99999999999999999999", "one"})
        EXPECT_FALSE(load->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, key)) << key;
    EXPECT_FALSE(load->fromLocation(plugin->plugin(), clap::kPresetLocationPlugin, nullptr, nullptr));
    // The key is a valid one, so the refusal has to come from the location.
    EXPECT_FALSE(load->fromLocation(plugin->plugin(), clap::kPresetLocationFile, "/tmp/a.fxp", "3"));
    for (clap::Id i = 0; i < static_cast<clap::Id>(kNumParams); ++i) EXPECT_EQ(plugin->value(i), before[i]);
    // Eight keys from the list, the null key and the file location make ten, each reported to the
    // host once.
    EXPECT_EQ(plugin->log.presetErrors, 10);
    EXPECT_EQ(plugin->log.presetsLoaded, 0);
}

}  // namespace
