// The per-user data file through the built module: read at creation, written at destruction, never torn or lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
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

std::vector<int> range(int first, int end) {
    std::vector<int> values(static_cast<size_t>(end - first));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Creates and closes one instance on a helper thread, so a construction that blocks fails the
// test instead of hanging it. `release` is called to unblock such a construction.
bool createAndCloseWithin(std::chrono::seconds limit, const std::function<void()>& release,
                          std::vector<int>* bound = nullptr) {
    auto done = std::async(std::launch::async, [bound] {
        auto fx = newInstance();
        if (!fx) return false;
        if (bound) *bound = boundControllers(*fx);
        fx->close();
        return true;
    });
    if (done.wait_for(limit) == std::future_status::ready) return done.get();
    release();
    done.wait();
    return false;
}

}  // namespace

TEST(UserData, WithoutAFileEveryControllerIsUnboundAndDestructionWritesTheDefaultFile) {
    ConfigFolder folder;
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_TRUE(boundControllers(*fx).empty());
    fx->close();

    struct stat st {};
    ASSERT_EQ(stat(folder.dataFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto bytes = folder.readData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, fileBytes(Bytes(kLeading, 0), unboundMap()));
    EXPECT_TRUE(folder.strayFiles().empty());
}

TEST(UserData, FileIsWrittenBackExactlyAsRead) {
    ConfigFolder folder;
    Bytes map = mapWith({{0, 32}, {7, kBindMix}, {64, 54}, {90, 200}, {127, 100}});
    Bytes original = fileBytes(countingBlock(), map);
    folder.writeData(original);
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(boundControllers(*fx), (std::vector<int>{0, 7, 64}));
    fx->close();
    EXPECT_EQ(folder.readData(), original);
}

TEST(UserData, BindingsSurviveTheirFileBeingRemovedWhileTheInstanceLives) {
    ConfigFolder folder;
    folder.writeData(fileBytes({}, mapWith({{7, kBindMix}, {21, 40}})));
    auto first = newInstance();
    ASSERT_TRUE(first);
    ASSERT_TRUE(std::filesystem::remove(folder.dataFile()));
    first->close();

    auto second = newInstance();
    ASSERT_TRUE(second);
    EXPECT_EQ(boundControllers(*second), (std::vector<int>{7, 21}));
    second->clearCalls();
    second->sendMidi(0xB0, 21, 127);
    auto calls = second->calls(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 40 - 32);
}

// A short file fills the leading block and then the map as far as it goes; the rest keeps its
// initial value (zero, 31), and destruction writes the whole 192 bytes.
class ShortFile : public ::testing::TestWithParam<size_t> {};

TEST_P(ShortFile, FillsTheFieldsInFileOrder) {
    const size_t length = GetParam();
    ConfigFolder folder;
    Bytes full = fileBytes(countingBlock(), Bytes(kMap, kBindMix));
    folder.writeData(Bytes(full.begin(), full.begin() + static_cast<long>(length)));

    auto fx = newInstance();
    ASSERT_TRUE(fx);
    const int mapBytes = length > kLeading ? static_cast<int>(length - kLeading) : 0;
    EXPECT_EQ(boundControllers(*fx), range(0, mapBytes));
    fx->close();

    Bytes expected(kFile);
    for (size_t i = 0; i < kFile; ++i) expected[i] = i < length ? full[i] : (i < kLeading ? 0 : kUnbound);
    EXPECT_EQ(folder.readData(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortFile, ::testing::Values(0, 1, 10, 63, 64, 65, 100, 191));

TEST(UserData, ALongerFileGivesOnlyItsFirst192Bytes) {
    ConfigFolder folder;
    Bytes bytes = fileBytes(countingBlock(), mapWith({{5, kBindMix}}));
    bytes.resize(300, kBindMix);  // bytes past the map would bind everything if they were read
    folder.writeData(bytes);
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(boundControllers(*fx), (std::vector<int>{5}));
    fx->close();
    EXPECT_EQ(folder.readData(), fileBytes(countingBlock(), mapWith({{5, kBindMix}})));
}

// With several instances alive, the file ends with the map of the one destroyed last.
class TwoInstances : public ::testing::TestWithParam<bool> {};

TEST_P(TwoInstances, LastDestroyedWins) {
    const bool firstClosesLast = GetParam();
    ConfigFolder folder;
    Bytes mapA = mapWith({{1, 32}});
    Bytes mapB = mapWith({{2, 50}});
    folder.writeData(fileBytes({}, mapA));
    auto a = newInstance();
    ASSERT_TRUE(a);
    folder.writeData(fileBytes({}, mapB));
    auto b = newInstance();
    ASSERT_TRUE(b);

    (firstClosesLast ? b : a)->close();
    EXPECT_EQ(folder.readData(), fileBytes({}, firstClosesLast ? mapB : mapA));
    (firstClosesLast ? a : b)->close();
    EXPECT_EQ(folder.readData(), fileBytes({}, firstClosesLast ? mapA : mapB));
    EXPECT_TRUE(folder.strayFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoInstances, ::testing::Bool());

TEST(UserData, MissingParentFoldersAreCreated) {
    ConfigFolder folder;
    std::string deep = folder.root() + "/a/b/c";
    setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->close();
    auto bytes = ConfigFolder::readBytes(deep + "/Kelto/Kelto.dat");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), kFile);
    for (const std::string& made : {folder.root() + "/a", deep, deep + "/Kelto"}) {
        struct stat st {};
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

TEST(UserData, ALinkedFileStaysLinked) {
    ConfigFolder folder;
    std::string elsewhere = folder.root() + "/dotfiles";
    std::filesystem::create_directories(elsewhere);
    std::string real = elsewhere + "/Kelto.dat";
    Bytes original = fileBytes({}, mapWith({{9, kBindMix}}));
    folder.writeData(original);
    std::filesystem::rename(folder.dataFile(), real);
    std::filesystem::create_symlink(real, folder.dataFile());

    auto fx = newInstance();
    ASSERT_TRUE(fx);
    EXPECT_EQ(boundControllers(*fx), (std::vector<int>{9}));
    fx->close();
    EXPECT_TRUE(std::filesystem::is_symlink(folder.dataFile()));
    EXPECT_EQ(ConfigFolder::readBytes(real), original);
}

// Something other than a regular file where the file belongs: read as no file, without
// blocking, and left in place.
TEST(UserData, AFifoInPlaceOfTheFileNeitherBlocksNorIsReplaced) {
    ConfigFolder folder;
    std::filesystem::create_directories(folder.dataFolder());
    ASSERT_EQ(mkfifo(folder.dataFile().c_str(), 0600), 0);
    std::vector<int> bound{-1};
    auto release = [&] {
        int fd = open(folder.dataFile().c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) close(fd);
    };
    EXPECT_TRUE(createAndCloseWithin(std::chrono::seconds(10), release, &bound));
    EXPECT_TRUE(bound.empty());
    struct stat st {};
    ASSERT_EQ(lstat(folder.dataFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(folder.strayFiles().empty());
}

TEST(UserData, AFolderInPlaceOfTheFileIsLeftAlone) {
    ConfigFolder folder;
    std::filesystem::create_directories(folder.dataFile() + "/inside");
    std::vector<int> bound{-1};
    EXPECT_TRUE(createAndCloseWithin(std::chrono::seconds(10), [] {}, &bound));
    EXPECT_TRUE(bound.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.dataFile() + "/inside"));
    EXPECT_TRUE(folder.strayFiles().empty());
}

// Where the configuration lives for each combination of the two variables; a relative or empty
// value does not count.
struct Location {
    const char* name;
    const char* xdg;   // nullptr: unset; "@config": the test's config folder
    const char* home;  // nullptr: unset; "@home": the test's home folder
    const char* file;  // relative to the test's root folder; nullptr: no file anywhere
};
// Its name in the test log, instead of a dump of its bytes.
inline void PrintTo(const Location& c, std::ostream* os) { *os << c.name; }

class FileLocation : public ::testing::TestWithParam<Location> {};

TEST_P(FileLocation, FollowsTheEnvironment) {
    const Location& where = GetParam();
    ConfigFolder folder;
    auto set = [&](const char* variable, const char* value) {
        if (!value) {
            unsetenv(variable);
            return;
        }
        std::string v = value;
        if (v == "@config") v = folder.config();
        if (v == "@home") v = folder.home();
        setenv(variable, v.c_str(), 1);
    };
    set("XDG_CONFIG_HOME", where.xdg);
    set("HOME", where.home);
    // Relative names would land in the working folder: make that the (empty) root.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.root());

    auto before = std::filesystem::directory_iterator(folder.root());
    size_t entriesBefore = static_cast<size_t>(std::distance(before, std::filesystem::directory_iterator()));
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    fx->close();
    auto after = std::filesystem::directory_iterator(folder.root());
    size_t entriesAfter = static_cast<size_t>(std::distance(after, std::filesystem::directory_iterator()));
    std::filesystem::current_path(previous);

    EXPECT_EQ(entriesAfter, entriesBefore) << "nothing new beside config/ and home/";
    if (where.file) {
        auto bytes = ConfigFolder::readBytes(folder.root() + "/" + where.file);
        ASSERT_TRUE(bytes) << where.file;
        EXPECT_EQ(bytes->size(), kFile);
    }
    EXPECT_EQ(std::filesystem::exists(folder.dataFolder()), where.file && std::string(where.file).starts_with("config/"));
    EXPECT_EQ(std::filesystem::exists(folder.home() + "/.config"), where.file && std::string(where.file).starts_with("home/"));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, FileLocation,
    ::testing::Values(Location{"ConfigHome", "@config", "@home", "config/Kelto/Kelto.dat"},
                      Location{"ConfigHomeWithoutHome", "@config", nullptr, "config/Kelto/Kelto.dat"},
                      Location{"EmptyConfigHome", "", "@home", "home/.config/Kelto/Kelto.dat"},
                      Location{"UnsetConfigHome", nullptr, "@home", "home/.config/Kelto/Kelto.dat"},
                      Location{"RelativeConfigHome", "config", "@home", "home/.config/Kelto/Kelto.dat"},
                      Location{"Neither", nullptr, nullptr, nullptr},
                      Location{"BothEmpty", "", "", nullptr},
                      Location{"RelativeHomeOnly", nullptr, "home", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs `body` in a child process; as root the child first becomes an ordinary user, since root
// ignores folder permissions. Returns the child's exit code, or -1 when it did not exit normally.
int runUnprivileged(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder we cannot write to: the bindings of this run are lost, the old file is not.
TEST(UserData, AReadOnlyFolderKeepsTheOldFile) {
    const bool root = geteuid() == 0;
    ConfigFolder folder(root ? "/tmp" : nullptr);
    Bytes original = fileBytes(countingBlock(), mapWith({{7, kBindMix}}));
    folder.writeData(original);
    // As root the child runs as another user: the folders are readable and not writable for it.
    for (const std::string& path : {folder.root(), folder.config(), folder.home()}) chmod(path.c_str(), 0755);
    chmod(folder.dataFile().c_str(), 0644);
    chmod(folder.dataFolder().c_str(), root ? 0755 : 0500);

    int result = runUnprivileged([] {
        auto fx = newInstance();
        if (!fx) return 1;
        if (boundControllers(*fx) != std::vector<int>{7}) return 2;
        fx->close();
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(folder.readData(), original);
    EXPECT_TRUE(folder.strayFiles().empty());
}
