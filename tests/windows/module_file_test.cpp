// Kelto.dll as Windows sees it: the two entry names and no others, its version record, no runtime DLL needed beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ModuleFixture.h"

namespace {

// The loaded image's headers, read as the loader laid them out.
const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int which) {
    // The module handle is the address the image is mapped at, so the header offset and the
    // relative addresses in the tables can be added to it directly. The returned reference points
    // into the mapped image and stays valid only while the module is loaded.
    auto base = reinterpret_cast<const BYTE*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[which];
}

// Only exports that have a name are listed; one exported by ordinal alone would not show up. The
// result is sorted, so callers can compare it without caring about the table's order.
std::vector<std::string> exportedNames(HMODULE module) {
    auto base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& entry = directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    std::vector<std::string> names;
    // A zero address means the image has no such directory. Without this return, base + 0 would be
    // read as an export directory, which is really the DOS header.
    if (entry.VirtualAddress == 0) return names;
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    auto nameTable = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back(reinterpret_cast<const char*>(base + nameTable[i]));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> importedLibraries(HMODULE module) {
    auto base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& entry = directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    std::vector<std::string> names;
    if (entry.VirtualAddress == 0) return names;
    // The import table carries no count: its end is marked by a zeroed descriptor, so the walk
    // stops at a Name of 0.
    for (auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry.VirtualAddress); d->Name != 0; ++d) {
        std::string name(reinterpret_cast<const char*>(base + d->Name));
        // DLL names are case-insensitive and linkers spell them differently, so "KERNEL32.dll"
        // must become "kernel32.dll" to be found in a lower-case set. The unsigned char parameter
        // keeps bytes above 127 from reaching tolower as negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    return names;
}

class ModuleFile : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA(KELTO_MODULE_PATH);
        // A fatal failure here makes the framework skip the test body, so the tests may use
        // module_ without checking it.
        ASSERT_NE(module_, nullptr) << "LoadLibrary error " << GetLastError();
    }
    void TearDown() override {
        // TearDown still runs when SetUp has failed, so the handle can be null here.
        if (module_) FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

// The smallest host that will do: it answers the version query with 2400 and every other opcode
// with 0.
VstIntPtr currentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

TEST_F(ModuleFile, ExportsOnlyTheEntryPointAndItsMainAlias) {
    // The whole lists are compared, so an extra name fails as surely as a missing one. Sorting
    // goes by byte value, which puts the capital V before the small m.
    EXPECT_EQ(exportedNames(module_), (std::vector<std::string>{"VSTPluginMain", "main"}));
    FARPROC entry = GetProcAddress(module_, "VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    // Equal addresses show that the second name is an alias, not a separate function.
    EXPECT_EQ(GetProcAddress(module_, "main"), entry);
}

TEST_F(ModuleFile, BothEntryNamesCreateAnEffectThatCloses) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        void* symbol = reinterpret_cast<void*>(GetProcAddress(module_, name));
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(symbol);
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(currentHost);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->uniqueID, fourCharCode('Q', 'e', 'l', 'k'));
        // The checks above are EXPECTs, so a mismatch still gets here and closes the effect. By
        // VST 2 convention the plug-in frees itself on effClose, so effect must not be touched
        // afterwards.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

// The C++ runtime, libgcc and winpthread are linked in: a user copies one file into the plug-in
// folder and nothing else.
TEST_F(ModuleFile, NeedsOnlyLibrariesThatEveryWindowsHas) {
    const std::set<std::string> system{"kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll", "gdi32.dll",
                                       "ole32.dll", "gdiplus.dll", "shlwapi.dll", "advapi32.dll"};
    std::vector<std::string> imports = importedLibraries(module_);
    // An empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(imports.empty());
    for (const std::string& name : imports)
        EXPECT_TRUE(system.count(name)) << name << " would have to ship beside the DLL";
}

namespace {

// Looks in the string table for U.S. English (0409) and Unicode (04B0). A missing entry gives an
// empty string, which the caller's comparison then reports. The text found lies inside info, so it
// is copied out.
std::string versionString(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return std::string(value);
}

}  // namespace

// What Explorer's properties and the hosts' scanners that read version records see: the same
// identity the effect reports, version 1.0.0 for vendor version 1000.
TEST_F(ModuleFile, VersionRecordCarriesTheEffectsIdentity) {
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(module_, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    // The pointers VerQueryValueA hands back point into this buffer, so it has to outlive fixed.
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts: 0x00010000 is major 1, minor 0, and the zero below it
    // supplies the last two parts, giving 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    EXPECT_EQ(versionString(info, "ProductName"), "Kelto");
    EXPECT_EQ(versionString(info, "CompanyName"), "Qel Plugins");
    EXPECT_EQ(versionString(info, "OriginalFilename"), "Kelto.dll");
    EXPECT_EQ(versionString(info, "FileVersion"), "1.0.0");
}
