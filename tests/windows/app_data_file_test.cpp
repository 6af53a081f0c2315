// The user data file in the application-data folder, through the built DLL: read at creation, replaced at destruction.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <numeric>

#include "tests/midi/BoundControllers.h"
#include "tests/midi/ConfigFolder.h"
#include "tests/support/ModuleFixture.h"

using midi_test::boundControllers;
using midi_test::Bytes;
using midi_test::ConfigFolder;
using midi_test::countingBlock;
using midi_test::fileBytes;
using midi_test::kBindMix;
using midi_test::kFile;
using midi_test::kLeading;
using midi_test::kMap;
using midi_test::kUnbound;
using midi_test::mapWith;
using midi_test::unboundMap;
using testing_support::newInstance;

namespace {

// Lists a folder's entries; one that cannot be opened gives an empty list instead of an exception.
// The tests compare the result with a single name, so a temporary file left behind by the writing
// would fail them.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

// The environment's APPDATA and the shell's CSIDL_APPDATA name the same folder, so the tests
// below look where the DLL writes.
TEST(AppDataFile, ShellFolderIsTheEnvironmentsAppData) {
    char shell[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, shell)));
    const char* env = std::getenv("APPDATA");
    ASSERT_NE(env, nullptr);
    // Compares which folder the paths lead to, not their spelling, so differences in case or short
    // names do not matter.
    EXPECT_TRUE(std::filesystem::equivalent(shell, env)) << shell << " vs " << env;
}

TEST(AppDataFile, WithoutAFileNothingIsBoundAndClosingWritesTheDefaultFile) {
    ConfigFolder folder;
    // The test means nothing if an earlier run left a folder, so that stops it here.
    ASSERT_FALSE(std::filesystem::exists(folder.dataFolder()));
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_TRUE(boundControllers(*fx).empty());
    fx->close();

    EXPECT_TRUE(std::filesystem::is_directory(folder.dataFolder()));
    // The default file has a zeroed leading block and a map with no controller bound.
    EXPECT_EQ(folder.readData(), fileBytes(Bytes(kLeading, 0), unboundMap()));
    EXPECT_EQ(namesIn(folder.dataFolder()), std::vector<std::string>{"Kelto.dat"});
}

TEST(AppDataFile, FileIsReadAndWrittenBackExactly) {
    ConfigFolder folder;
    // The map is indexed by controller. The entries 200 and 100 do not count as bound, as the list
    // of 0, 7 and 64 below shows, yet they must survive the round trip unchanged.
    Bytes original = fileBytes(countingBlock(), mapWith({{0, 32}, {7, kBindMix}, {64, 54}, {90, 200}, {127, 100}}));
    folder.writeData(original);
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(boundControllers(*fx), (std::vector<int>{0, 7, 64}));
    fx->clearCalls();
    // Status 0xB3 is a control change on the fourth channel. Controller 7 at its top value 127
    // must reach the host as exactly one automation of parameter 1 at 1.0.
    fx->sendMidi(0xB3, 7, 127);
    auto calls = fx->calls(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 1);
    EXPECT_EQ(calls[0].opt, 1.0f);
    fx->close();
    // Using a binding must not alter it, so the file equals the original even after the message.
    EXPECT_EQ(folder.readData(), original);
    EXPECT_EQ(namesIn(folder.dataFolder()), std::vector<std::string>{"Kelto.dat"});
}

// A short file fills the leading block, then the map, as far as it goes; closing writes all 192 bytes.
class AppDataShortFile : public ::testing::TestWithParam<size_t> {};

TEST_P(AppDataShortFile, FillsTheFieldsInFileOrder) {
    const size_t length = GetParam();
    ConfigFolder folder;
    // With every map byte bound, the number of bound controllers shows how many map bytes were
    // read.
    Bytes full = fileBytes(countingBlock(), Bytes(kMap, kBindMix));
    folder.writeData(Bytes(full.begin(), full.begin() + static_cast<long>(length)));
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    // The sizes are unsigned, so a length below kLeading must give 0 here and not wrap round to a
    // huge count. Each byte beyond kLeading binds one more controller, counted from 0.
    std::vector<int> expectedBound(length > kLeading ? length - kLeading : 0);
    std::iota(expectedBound.begin(), expectedBound.end(), 0);
    EXPECT_EQ(boundControllers(*fx), expectedBound);
    fx->close();

    Bytes expected(kFile);
    // Three cases: bytes the file had are kept, missing ones in the leading block become 0, and
    // missing ones in the map become unbound.
    for (size_t i = 0; i < kFile; ++i) expected[i] = i < length ? full[i] : (i < kLeading ? 0 : kUnbound);
    EXPECT_EQ(folder.readData(), expected);
}

// An empty file, cuts within and after the leading block, and 191, which lacks just the last byte.
INSTANTIATE_TEST_SUITE_P(Lengths, AppDataShortFile, ::testing::Values(0, 10, 64, 100, 191));

// The last instance closed decides the file.
TEST(AppDataFile, LastInstanceClosedDecides) {
    ConfigFolder folder;
    folder.writeData(fileBytes({}, mapWith({{5, kBindMix}})));
    auto first = newInstance();
    ASSERT_TRUE(first);
    // Replaces the file after the first instance has read it, so the two instances hold different
    // maps: controller 5 in the first, 9 in the second.
    folder.writeData(fileBytes({}, mapWith({{9, kBindMix}})));
    auto second = newInstance();
    ASSERT_TRUE(second);
    second->close();
    // Closes in the reverse order of creation. The first instance writes the map it read at
    // creation, so 5 replaces the 9 the second has just written; closing neither merges nor reads
    // the file again.
    first->close();
    EXPECT_EQ(folder.readData(), fileBytes({}, mapWith({{5, kBindMix}})));
}

TEST(AppDataFile, ReadOnlyFileIsLeftAsItWas) {
    ConfigFolder folder;
    Bytes original = fileBytes(countingBlock(), mapWith({{3, kBindMix}}));
    folder.writeData(original);
    ASSERT_TRUE(SetFileAttributesA(folder.dataFile().c_str(), FILE_ATTRIBUTE_READONLY));
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(boundControllers(*fx), std::vector<int>{3});
    fx->close();
    // The attribute must go before the folder can be cleared, since Windows does not delete a
    // read-only file.
    SetFileAttributesA(folder.dataFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(folder.readData(), original);
    EXPECT_EQ(namesIn(folder.dataFolder()), std::vector<std::string>{"Kelto.dat"});
}

TEST(AppDataFile, FolderInTheFilesPlaceIsNeitherReadNorReplaced) {
    ConfigFolder folder;
    // Makes a directory under the data file's own name, so opening it as a file fails and
    // replacing it must fail too.
    ASSERT_TRUE(std::filesystem::create_directories(folder.dataFile()));
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_TRUE(boundControllers(*fx).empty());
    fx->close();
    EXPECT_TRUE(std::filesystem::is_directory(folder.dataFile()));
    EXPECT_EQ(namesIn(folder.dataFolder()), std::vector<std::string>{"Kelto.dat"});
}

// A plain file where the folder should be: nothing can be read or written, and nothing breaks.
TEST(AppDataFile, FileInTheFoldersPlaceLeavesEverythingUnbound) {
    ConfigFolder folder;
    {
        // The inner scope closes the stream before the instance is created, so an open handle has
        // no part in the result.
        std::ofstream blocker(folder.dataFolder(), std::ios::binary);
        blocker << "x";
    }
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_TRUE(boundControllers(*fx).empty());
    fx->close();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.dataFolder()));
    // Frees the name again, so that a later test can have its folder there.
    std::filesystem::remove(folder.dataFolder());
}

// The application-data folder as the shell reads it for this user, replaced for one test and
// put back afterwards: the only way to give the DLL a folder of a chosen length.
class ShellAppDataFolder {
public:
    explicit ShellAppDataFolder(const std::string& path) {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) != ERROR_SUCCESS) {
            // ASSERT macros return from the function and cannot be used in a constructor, so the
            // failure is recorded by hand. The null key then tells the destructor that there is
            // nothing to restore.
            ADD_FAILURE() << "cannot open the shell folder key";
            key_ = nullptr;
            return;
        }
        char old[1024] = {};
        DWORD size = sizeof old - 1;
        // The query returns the raw data and its type. Variables in an expandable string stay
        // unexpanded, so they can be put back as they were.
        had_ = RegQueryValueExA(key_, "AppData", nullptr, &type_, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
        // Takes the length the registry reported, which includes a terminator if one was stored,
        // so the same bytes are written back.
        old_.assign(old, had_ ? size : 0);
        // A registry string's size counts its terminator, hence the + 1.
        EXPECT_EQ(RegSetValueExA(key_, "AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                 static_cast<DWORD>(path.size() + 1)),
                  ERROR_SUCCESS);
    }
    // Puts back the old bytes with their old type, or deletes the value if there was none before,
    // so the user's setting outlives the test even when an assertion ends it early.
    ~ShellAppDataFolder() {
        if (!key_) return;
        if (had_)
            RegSetValueExA(key_, "AppData", 0, type_, reinterpret_cast<const BYTE*>(old_.data()),
                           static_cast<DWORD>(old_.size()));
        else
            RegDeleteValueA(key_, "AppData");
        RegCloseKey(key_);
    }

private:
    static constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key_ = nullptr;
    DWORD type_ = REG_EXPAND_SZ;
    bool had_ = false;
    std::string old_;
};

// The file's whole path, "\Kelto\Kelto.dat" included, against MAX_PATH (260 with the terminator):
// 259 characters are read and written, 260 are neither.
class AppDataPathLength : public ::testing::TestWithParam<size_t> {};

TEST_P(AppDataPathLength, OnlyPathsThatFitInMaxPathAreUsed) {
    const size_t length = GetParam();
    ConfigFolder cleanup;  // removes %APPDATA%\Kelto around the test
    const std::string suffix = "\\Kelto\\Kelto.dat";
    std::string base = cleanup.config() + "\\long-";
    // The padding below is an unsigned difference, so a base that is already too long has to stop
    // the test here.
    ASSERT_LT(base.size() + suffix.size(), length);
    // The suffix has 16 characters, so a length of 259 pads the base to 243 and 260 pads it to
    // 244.
    base.append(length - suffix.size() - base.size(), 'a');
    const std::string file = base + suffix;
    ASSERT_EQ(file.size(), length);

    std::error_code ignored;
    std::filesystem::create_directories(base + "\\Kelto");
    const Bytes original = fileBytes(countingBlock(), mapWith({{7, kBindMix}}));
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
    }
    {
        // Declared before the instance and so destroyed after it: the replaced folder holds from
        // the DLL's reading at creation to its writing at close.
        ShellAppDataFolder shell(base);
        auto fx = newInstance();
        ASSERT_TRUE(fx);
        // MAX_PATH counts the terminator: 259 characters and the zero make exactly 260.
        const bool fits = length < MAX_PATH;
        EXPECT_EQ(boundControllers(*fx), fits ? std::vector<int>{7} : std::vector<int>{});
        // Learned nothing: a written file holds exactly what was read, an unwritten one is untouched.
        fx->close();
    }
    // Equality holds for both outcomes, so the bound controllers checked above are what tells a
    // read file from an ignored one.
    EXPECT_EQ(ConfigFolder::readBytes(file), original);
    EXPECT_EQ(namesIn(base + "\\Kelto"), std::vector<std::string>{"Kelto.dat"});
    std::filesystem::remove_all(base, ignored);
}

// One length well inside the limit, then the last that fits and the first that does not.
INSTANTIATE_TEST_SUITE_P(Lengths, AppDataPathLength, ::testing::Values(200, 259, 260));
