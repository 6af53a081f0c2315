// The module's entry: only clap_entry exported, init and deinit counted, the factories, and Kelto's descriptor.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/clap/ClapFixture.h"

namespace {

// The pointer stays valid for the whole run, because clapModule() keeps the loaded module in a
// static shared_ptr.
const clap::PluginEntry* entry() { return clap_test::clapModule()->entry(); }

TEST(ClapEntry, ExportsOnlyClapEntry) {
    auto module = clap_test::clapModule();
    ASSERT_TRUE(module);
    EXPECT_NE(module->symbol("clap_entry"), nullptr);
    // The first three are entry names of other plug-in formats. The last is a mangled C++ member
    // function, which would show up if internal symbols were left visible.
    for (const char* other : {"VSTPluginMain", "main", "lv2_descriptor", "_ZN10KeltoClap4initEv"})
        EXPECT_EQ(module->symbol(other), nullptr) << other;
    EXPECT_EQ(entry()->version.major, 1u);
    EXPECT_GE(entry()->version.minor, 2u);
}

// A second init and its deinit leave the module usable; the factory goes only with the last deinit,
// and a deinit too many changes nothing.
TEST(ClapEntry, InitAndDeinitAreCounted) {
    ASSERT_TRUE(clap_test::clapModule());
    const clap::PluginEntry* e = entry();
    // Loading the module already counted one init, so the count runs 2 here, then 1 and 0 with the
    // two deinits. If the extra deinit took it to -1, the next init would only reach 0 and the
    // factory would stay null.
    ASSERT_TRUE(e->init(KELTO_CLAP_PATH));
    e->deinit();
    EXPECT_NE(e->getFactory(clap::kPluginFactoryId), nullptr);
    e->deinit();  // the module's own init is now undone
    EXPECT_EQ(e->getFactory(clap::kPluginFactoryId), nullptr);
    e->deinit();  // one too many
    // This also restores the init that the shared module relies on; without it, later tests in the
    // same process would find no factory.
    ASSERT_TRUE(e->init(KELTO_CLAP_PATH));
    EXPECT_NE(e->getFactory(clap::kPluginFactoryId), nullptr);
    auto plugin = clap_test::newPlugin();
    EXPECT_TRUE(plugin);
}

TEST(ClapEntry, FactoriesByIdOnly) {
    const clap::PluginEntry* e = entry();
    EXPECT_NE(e->getFactory(clap::kPluginFactoryId), nullptr);
    EXPECT_NE(e->getFactory(clap::kPresetDiscoveryFactoryId), nullptr);
    EXPECT_EQ(e->getFactory(clap::kPresetDiscoveryFactoryIdCompat), e->getFactory(clap::kPresetDiscoveryFactoryId));
    // Near misses: an id must match in full and in case, and a null id is refused as well.
    for (const char* id : {"", "clap.plugin-factory/2", "CLAP.PLUGIN-FACTORY", "clap.plugin-invalidation-factory/1"})
        EXPECT_EQ(e->getFactory(id), nullptr) << id;
    EXPECT_EQ(e->getFactory(nullptr), nullptr);
}

TEST(ClapEntry, Descriptor) {
    const clap::PluginFactory* factory = clap_test::clapModule()->pluginFactory();
    ASSERT_TRUE(factory);
    ASSERT_EQ(factory->getPluginCount(factory), 1u);
    // With a count of 1, index 1 is the first one past the end. UINT32_MAX would pass a signed
    // comparison as -1.
    EXPECT_EQ(factory->getPluginDescriptor(factory, 1), nullptr);
    EXPECT_EQ(factory->getPluginDescriptor(factory, UINT32_MAX), nullptr);
    const clap::PluginDescriptor* d = factory->getPluginDescriptor(factory, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->version.major, 1u);
    EXPECT_STREQ(d->id, "com.qelplugins.kelto");
    EXPECT_STREQ(d->name, "Kelto");
    EXPECT_STREQ(d->vendor, "Qel Plugins");
    EXPECT_STREQ(d->versionText, KELTO_PROJECT_VERSION);
    // Collecting into a set makes the order of the null-terminated list irrelevant.
    std::set<std::string> features;
    for (const char* const* f = d->features; f && *f; ++f) features.insert(*f);
    EXPECT_EQ(features, (std::set<std::string>{"audio-effect", "stereo", "frequency-shifter"}));
}

TEST(ClapEntry, CreateRefusesOtherIdsAndHosts) {
    const clap::PluginFactory* factory = clap_test::clapModule()->pluginFactory();
    ASSERT_TRUE(factory);
    // The four trailing nulls are the host's callbacks, get_extension first.
    clap::Host host{clap::kKeltoVersion, nullptr, "h", "v", "", "1", nullptr, nullptr, nullptr, nullptr};
    for (const char* id : {"com.qelplugins.kelto2", "Kelto", "", "com.qelplugins"})
        EXPECT_EQ(factory->createPlugin(factory, &host, id), nullptr) << id;
    EXPECT_EQ(factory->createPlugin(factory, &host, nullptr), nullptr);
    EXPECT_EQ(factory->createPlugin(factory, nullptr, "com.qelplugins.kelto"), nullptr);
    // The copy differs from the accepted host in its version alone, so nothing else can explain
    // the refusal.
    clap::Host old = host;
    old.version = {0, 9, 0};
    EXPECT_EQ(factory->createPlugin(factory, &old, "com.qelplugins.kelto"), nullptr);
    // A host without get_extension still gets a working instance.
    const clap::Plugin* plugin = factory->createPlugin(factory, &host, "com.qelplugins.kelto");
    ASSERT_TRUE(plugin);
    // Compares addresses: the instance must point at the factory's own descriptor, not at an equal
    // copy.
    EXPECT_EQ(plugin->descriptor, factory->getPluginDescriptor(factory, 0));
    EXPECT_TRUE(plugin->init(plugin));
    EXPECT_TRUE(plugin->activate(plugin, 48000, 1, 256));
    plugin->destroy(plugin);  // while active: deactivated first
}

}  // namespace
