// The module as hosts first meet it: its exports, the factory's module and class information, and
// moduleinfo.json telling the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/vst3/Vst3Fixture.h"
#include "vst3/Factory.h"

using vst3test::bundleModule;

namespace {

// The class identifier as moduleinfo.json and hosts print it: 32 upper-case hex digits of the
// four words (on Linux the memory order).
std::string hexOf(const v3::TUID cid) {
    std::string out;
    // Two hex digits and the terminator that snprintf writes after them.
    char two[3];
    for (int i = 0; i < 16; ++i) {
        // The cast keeps each byte between 0 and 255. A signed char holding 0xBF would widen to a
        // negative int, format as FFFFFFBF and be cut to "FF" by the three-byte buffer.
        std::snprintf(two, sizeof(two), "%02X", static_cast<unsigned char>(cid[i]));
        out += two;
    }
    return out;
}

#if !defined(_WIN32)
// Gives the whole file as one string. A file that cannot be opened gives an empty string, not an
// error, so the caller has to check for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
#endif

#if defined(_WIN32)
// The DLL answers for the factory and its own load hooks; the Linux hooks are not there.
TEST(Vst3Factory, ExportsTheFactoryAndTheDllHooks) {
    for (const char* name : {"GetPluginFactory", "InitDll", "ExitDll"}) EXPECT_TRUE(bundleModule()->hasSymbol(name)) << name;
    for (const char* name : {"ModuleEntry", "ModuleExit", "VSTPluginMain"}) EXPECT_FALSE(bundleModule()->hasSymbol(name)) << name;
}
#else
TEST(Vst3Factory, ExportsOnlyTheFactoryAndTheModuleHooks) {
    // The list comes from the dynamic symbol table without the symbols the module merely imports.
    // The single quotes keep a bundle path with spaces as one shell argument.
    const std::string command = "nm -D --defined-only '" + vst3host::moduleInBundle(KELTO_VST3_BUNDLE) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
        char address[64], type[8], name[400];
        // The field widths each leave room for a terminator, 399 characters into name[400] for
        // instance. Only type T, a global symbol in the code section, is collected; lines that do
        // not split into three fields are passed over.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3 && std::string(type) == "T") names.insert(name);
    }
    // This is the exit status of the command, so a missing or failing nm shows here and not only
    // as an empty set below.
    EXPECT_EQ(pclose(pipe), 0);
    // Comparing whole sets makes one export too many fail just as a missing one does, whatever
    // order nm lists them in.
    EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}
#endif

// Reads the same class through three generations of the factory interface and holds each answer
// against the same texts and the first identifier, so a field changed in one structure alone is
// caught.
TEST(Vst3Factory, TellsTheModuleAndItsOneClass) {
    v3::IPluginFactory* factory = bundleModule()->factory();
    ASSERT_NE(factory, nullptr);
    v3::PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), v3::kResultOk);
    EXPECT_STREQ(info.vendor, "Qel Plugins");
    // Masked, so other flags may be set beside this one.
    EXPECT_EQ(info.flags & v3::PFactoryInfo::kUnicode, v3::PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    v3::PClassInfo one{};
    ASSERT_EQ(factory->getClassInfo(0, &one), v3::kResultOk);
    EXPECT_STREQ(one.category, "Audio Module Class");
    EXPECT_STREQ(one.name, "Kelto");
    EXPECT_EQ(one.cardinality, v3::kManyInstances);
    // The identifier is fixed forever (sessions store it), in the platform's byte order: on
    // Windows COM's, so the memory differs from the printed form there.
    EXPECT_TRUE(v3::Uid::make(0xBFEADFDC, 0xCC7AC1A0, 0x953DD1F9, 0x6DF81CD8).equals(one.cid)) << hexOf(one.cid);
#if !defined(_WIN32)
    EXPECT_EQ(hexOf(one.cid), "BFEADFDCCC7AC1A0953DD1F96DF81CD8");
#endif

    auto f2 = v3::query<v3::IPluginFactory2>(factory);
    ASSERT_TRUE(f2);
    v3::PClassInfo2 two{};
    ASSERT_EQ(f2->getClassInfo2(0, &two), v3::kResultOk);
    // The identifier is 16 raw bytes that may include zeros, so it is compared by length and not
    // as a string.
    EXPECT_EQ(std::memcmp(two.cid, one.cid, 16), 0);
    EXPECT_STREQ(two.subCategories, "Fx|Modulation");
    EXPECT_STREQ(two.vendor, "Qel Plugins");
    EXPECT_STREQ(two.version, KELTO_VERSION);
    EXPECT_STREQ(two.name, "Kelto");

    auto f3 = v3::query<v3::IPluginFactory3>(factory);
    ASSERT_TRUE(f3);
    v3::PClassInfoW wide{};
    ASSERT_EQ(f3->getClassInfoUnicode(0, &wide), v3::kResultOk);
    EXPECT_EQ(std::memcmp(wide.cid, one.cid, 16), 0);
    EXPECT_EQ(vst3host::narrow(wide.name, 64), "Kelto");
    EXPECT_EQ(vst3host::narrow(wide.vendor, 64), "Qel Plugins");
    EXPECT_EQ(vst3host::narrow(wide.version, 64), KELTO_VERSION);
    EXPECT_STREQ(wide.subCategories, "Fx|Modulation");
    // A null host context is accepted, not refused.
    EXPECT_EQ(f3->setHostContext(nullptr), v3::kResultOk);
}

TEST(Vst3Factory, RefusesWhatItDoesNotHave) {
    v3::IPluginFactory* factory = bundleModule()->factory();
    v3::PClassInfo info{};
    // With one class, index 1 is the first past the end, and -1 catches a check that tests the
    // upper bound alone.
    for (v3::int32 index : {-1, 1, 1000}) EXPECT_NE(factory->getClassInfo(index, &info), v3::kResultOk) << index;
    EXPECT_NE(factory->getClassInfo(0, nullptr), v3::kResultOk);
    EXPECT_NE(factory->getFactoryInfo(nullptr), v3::kResultOk);

    // Fetches the real class identifier, so that the calls below fail for the one argument that is
    // wrong in each.
    ASSERT_EQ(factory->getClassInfo(0, &info), v3::kResultOk);
    // Starts non-null, so that finding null afterwards shows the factory cleared it.
    void* obj = &info;
    const v3::Uid other = v3::Uid::make(1, 2, 3, 4);
    EXPECT_EQ(factory->createInstance(other.data(), v3::IComponent::iid.data(), &obj), v3::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // The refused call above left null here, so the marker is set again before the next one.
    obj = &info;
    EXPECT_EQ(factory->createInstance(info.cid, other.data(), &obj), v3::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // A null argument has its own result code, apart from the one for an unknown class or
    // interface.
    EXPECT_EQ(factory->createInstance(nullptr, v3::IComponent::iid.data(), &obj), v3::kInvalidArgument);
    EXPECT_EQ(factory->createInstance(info.cid, v3::IComponent::iid.data(), nullptr), v3::kInvalidArgument);
}

#if !defined(_WIN32)
// moduleinfo.json, written at build time, tells what the factory answers.
TEST(Vst3Factory, ModuleInfoMatchesTheFactory) {
    const std::string json = readFile(std::string(KELTO_VST3_BUNDLE) + "/Contents/Resources/moduleinfo.json");
    ASSERT_FALSE(json.empty());
    v3::IPluginFactory* factory = bundleModule()->factory();
    v3::PFactoryInfo info{};
    factory->getFactoryInfo(&info);
    auto f2 = v3::query<v3::IPluginFactory2>(factory);
    v3::PClassInfo2 c{};
    ASSERT_EQ(f2->getClassInfo2(0, &c), v3::kResultOk);
    // Each entry is the exact text of a key and value, including the single space after the colon.
    // The factory's "Fx|Modulation" appears in the file as a list of two strings, so that entry is
    // written out by hand.
    const std::string expected[] = {
        std::string("\"Name\": \"") + c.name + "\"",
        std::string("\"Version\": \"") + c.version + "\"",
        std::string("\"Vendor\": \"") + info.vendor + "\"",
        "\"Unicode\": true",
        "\"CID\": \"" + hexOf(c.cid) + "\"",
        std::string("\"Category\": \"") + c.category + "\"",
        std::string("\"SDKVersion\": \"") + c.sdkVersion + "\"",
        "\"Sub Categories\": [\"Fx\", \"Modulation\"]",
        "\"Class Flags\": " + std::to_string(c.classFlags),
        "\"Cardinality\": " + std::to_string(c.cardinality),
    };
    // A plain text search, so the order of the keys does not matter; a failure prints the whole
    // file.
    for (const std::string& field : expected) EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
}
#endif

}  // namespace
