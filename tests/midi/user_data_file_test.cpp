// The data file's helpers on their own: folder from the environment, non-blocking read, atomic replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/userdata/UserData.h"
#include "tests/midi/ConfigFolder.h"
#include "tests/midi/InProcess.h"
#include "tests/support/CoreProbe.h"

using midi_test::Bytes;
using midi_test::ConfigFolder;

// Exercises the helpers that find, read and replace the data file, without a plug-in instance
// except in the last test. The folder cases pass the two variables' values as arguments, so the
// process environment plays no part in them. The read and replace tests work on real paths and
// check both the result and what must stay untouched. The last test lets several threads create
// and destroy whole instances on one file while another thread keeps reading it.
struct FolderCase {
    const char* name;
    // Wins over home when it is an absolute path; null, empty or relative values fall through to
    // home.
    const char* xdg;
    const char* home;
    // Empty when neither value is an absolute path, as with "c" and "h".
    const char* folder;
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class FolderFor : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderFor, PicksTheConfigurationFolder) {
    EXPECT_EQ(userdata::folderFor(GetParam().xdg, GetParam().home), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderFor,
    ::testing::Values(FolderCase{"ConfigHome", "/c", "/h", "/c/Kelto"},
                      FolderCase{"ConfigHomeOnly", "/c", nullptr, "/c/Kelto"},
                      FolderCase{"HomeOnly", nullptr, "/h", "/h/.config/Kelto"},
                      FolderCase{"EmptyConfigHome", "", "/h", "/h/.config/Kelto"},
                      FolderCase{"RelativeConfigHome", "c", "/h", "/h/.config/Kelto"},
                      FolderCase{"LongPaths", "/a-folder-name-far-longer-than-any-fixed-buffer-would-hold-"
                                              "a-folder-name-far-longer-than-any-fixed-buffer-would-hold-"
                                              "a-folder-name-far-longer-than-any-fixed-buffer-would-hold-"
                                              "a-folder-name-far-longer-than-any-fixed-buffer-would-hold",
                                 "/h",
                                 "/a-folder-name-far-longer-than-any-fixed-buffer-would-hold-"
                                 "a-folder-name-far-longer-than-any-fixed-buffer-would-hold-"
                                 "a-folder-name-far-longer-than-any-fixed-buffer-would-hold-"
                                 "a-folder-name-far-longer-than-any-fixed-buffer-would-hold/Kelto"},
                      FolderCase{"Neither", nullptr, nullptr, ""}, FolderCase{"BothEmpty", "", "", ""},
                      FolderCase{"BothRelative", "c", "h", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFile, DevicesAreNoFile) {
    uint8_t buffer[192];
    // /dev/zero would supply zeros without end, so a filler other than zero shows whether anything
    // was read.
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(userdata::readFile("/dev/zero", buffer, sizeof buffer), -1);
    EXPECT_EQ(buffer[0], 0xAA);  // nothing read
    EXPECT_EQ(userdata::readFile("/", buffer, sizeof buffer), -1);
    EXPECT_EQ(userdata::readFile("/no/such/file", buffer, sizeof buffer), -1);
}

TEST(ReadFile, ReadsAtMostTheCapacity) {
    ConfigFolder folder;
    Bytes bytes(500);
    // Since 7 is odd, i * 7 modulo 256 does not repeat within 256 bytes, so a read from a wrong
    // offset would not match.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    folder.writeData(bytes);
    uint8_t buffer[193];
    // Guard byte just past the capacity. The file's byte 192 is 192 * 7 = 1344, or 64 modulo 256,
    // so reading one byte too many would change 0x5A.
    buffer[192] = 0x5A;
    EXPECT_EQ(userdata::readFile(folder.dataFile(), buffer, 192), 192);
    EXPECT_TRUE(std::equal(buffer, buffer + 192, bytes.begin()));
    EXPECT_EQ(buffer[192], 0x5A);
}

TEST(ReplaceFile, FailsWithoutTheFolderAndCreatesNothing) {
    ConfigFolder folder;
    const uint8_t data[3] = {1, 2, 3};
    // replaceFile() does not create folders; the parent has to exist before the call.
    EXPECT_FALSE(userdata::replaceFile(folder.root() + "/missing/Kelto.dat", data, sizeof data));
    EXPECT_FALSE(std::filesystem::exists(folder.root() + "/missing"));
}

TEST(ReplaceFile, KeepsTheModeOfTheFileItReplaces) {
    ConfigFolder folder;
    // Longer than the replacement, so the exact comparison below also shows that no old bytes
    // remain after the new four.
    folder.writeData(Bytes(192, 0));
    // Set by chmod, which the umask does not affect, so the mode to be kept is exactly 0640.
    chmod(folder.dataFile().c_str(), 0640);
    const uint8_t data[4] = {9, 8, 7, 6};
    EXPECT_TRUE(userdata::replaceFile(folder.dataFile(), data, sizeof data));
    EXPECT_EQ(folder.readData(), (Bytes{9, 8, 7, 6}));
    struct stat st {};
    ASSERT_EQ(stat(folder.dataFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Instances destroyed at the same time on several threads: a reader never sees a torn file,
// only one whole map or another, and no temporary file is left behind.
TEST(ReplaceFile, InstancesDestroyedTogetherNeverTearTheFile) {
    ConfigFolder folder;
    constexpr int kWriters = 4;
    constexpr int kRounds = 15;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Counts the reads that found a file; without it, torn == 0 would also hold if the reader had
    // seen nothing.
    std::atomic<int> seen{0};

    std::thread reader([&] {
        while (!done.load()) {
            auto bytes = folder.readData();
            // No file exists until the first instance is destroyed, so a failed read is retried,
            // not counted as torn.
            if (!bytes) continue;
            ++seen;
            bool whole = bytes->size() == midi_test::kFile;
            // Each writer's map is one byte repeated; the leading block stays zero.
            for (size_t i = 0; whole && i < midi_test::kLeading; ++i) whole = (*bytes)[i] == 0;
            // Compares with the first map byte, not a fixed value, because any writer's map may be
            // the current one.
            for (size_t i = midi_test::kLeading + 1; whole && i < bytes->size(); ++i)
                whole = (*bytes)[i] == (*bytes)[midi_test::kLeading];
            if (!whole) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            for (int round = 0; round < kRounds; ++round) {
                // Destroyed at the end of each round, which writes the file: 4 writers with 15
                // rounds make 60 replacements.
                Kelto effect(midi_test::recordingHost);
                // Gives each writer its own byte, 32 to 35, so a mix of two maps is recognisable.
                std::memset(KeltoCoreProbe::midiMap(effect.core()), 32 + w, 128);
            }
        });
    for (auto& writer : writers) writer.join();
    // Set only after all writers have joined, so the reader covers their whole run; it has to come
    // before reader.join(), or the loop would not end.
    done.store(true);
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(seen.load(), 0);
    auto bytes = folder.readData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), midi_test::kFile);
    EXPECT_TRUE(folder.strayFiles().empty());
}
