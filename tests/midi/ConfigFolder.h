// Test helper: a private configuration folder for one test (XDG_CONFIG_HOME; on Windows %APPDATA%) and its data file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace midi_test {

// The data file's layout, restated here so the tests do not lean on the code under test.
constexpr size_t kLeading = 64;
constexpr size_t kMap = 128;
constexpr size_t kFile = kLeading + kMap;
constexpr uint8_t kUnbound = 31;

using Bytes = std::vector<uint8_t>;

// 64 leading bytes, then the map.
inline Bytes fileBytes(const Bytes& leading, const Bytes& map) {
    Bytes bytes = leading;
    bytes.resize(kLeading, 0);
    bytes.insert(bytes.end(), map.begin(), map.end());
    return bytes;
}

inline Bytes unboundMap() { return Bytes(kMap, kUnbound); }

// The map entry that binds a controller to MIX (32 + its parameter index 1).
constexpr uint8_t kBindMix = 33;

// Leading bytes 1, 2, 3, ...: kept byte for byte, so any change to them shows.
inline Bytes countingBlock() {
    Bytes block(kLeading);
    std::iota(block.begin(), block.end(), uint8_t{1});
    return block;
}

inline Bytes mapWith(std::initializer_list<std::pair<int, uint8_t>> entries) {
    Bytes map = unboundMap();
    for (auto [controller, entry] : entries) map[controller] = entry;
    return map;
}

#ifdef _WIN32
// Windows keeps the file under the user's application-data folder, which a process cannot point
// elsewhere: the test owns %APPDATA%\Kelto instead, empty at the start and removed at the end.
// The test programs that use it run one at a time.
class ConfigFolder {
public:
    ConfigFolder() {
        const char* appData = std::getenv("APPDATA");
        if (!appData || !*appData) {
            ADD_FAILURE() << "APPDATA is not set";
            return;
        }
        config_ = appData;
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder(), ignored);
    }
    ~ConfigFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder(), ignored);
    }

    const std::string& config() const { return config_; }
    std::string dataFolder() const { return config_ + "\\Kelto"; }
    std::string dataFile() const { return dataFolder() + "\\Kelto.dat"; }
#else
// Creates a fresh folder, points XDG_CONFIG_HOME at it and HOME at a folder beside it, and
// removes both again. The effect then keeps its data in dataFolder().
class ConfigFolder {
public:
    explicit ConfigFolder(const char* base = nullptr) {
        std::string root = base ? base : std::filesystem::temp_directory_path().string();
        std::string pattern = root + "/kelto-midi-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            ADD_FAILURE() << "cannot make a temporary folder under " << root;
            return;
        }
        root_ = name.data();
        config_ = root_ + "/config";
        home_ = root_ + "/home";
        std::filesystem::create_directories(config_);
        std::filesystem::create_directories(home_);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
    }
    ~ConfigFolder() {
        if (root_.empty()) return;
        std::error_code ignored;
        // Undo any permission a test took away, so everything can be removed.
        for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            if (entry.is_directory(ignored)) chmod(entry.path().c_str(), 0700);
        chmod(dataFolder().c_str(), 0700);
        std::filesystem::remove_all(root_, ignored);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
    }

    const std::string& root() const { return root_; }
    const std::string& config() const { return config_; }
    const std::string& home() const { return home_; }
    std::string dataFolder() const { return config_ + "/Kelto"; }
    std::string dataFile() const { return dataFolder() + "/Kelto.dat"; }
#endif

    void writeData(const Bytes& bytes) const {
        std::filesystem::create_directories(dataFolder());
        std::ofstream out(dataFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    std::optional<Bytes> readData() const { return readBytes(dataFile()); }

    static std::optional<Bytes> readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names in the data folder other than the data file itself, such as left-over temporary files.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (auto& entry : std::filesystem::directory_iterator(dataFolder(), ignored))
            if (entry.path().filename() != "Kelto.dat") names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string root_, config_, home_;
};

}  // namespace midi_test
