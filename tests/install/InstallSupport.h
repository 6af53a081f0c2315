// Helpers for the install and package tests: scratch folders, child processes, staged installs and
// file trees read back with their types, modes and bytes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace install_test {

namespace fs = std::filesystem;

inline fs::path tempBase() {
    const char* base = std::getenv("KELTO_TEST_TMP");
    return base && *base ? fs::path(base) : fs::temp_directory_path();
}

// A fresh folder per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (tempBase() / "install-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        path_ = buffer.data();
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs argv[0] (searched in PATH) with NAME=VALUE entries added to or replacing the environment;
// stdout and stderr go through files in `scratch`, so a chatty child cannot block on a full pipe.
inline RunResult run(const std::vector<std::string>& args, const fs::path& scratch,
                     const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = std::any_of(env.begin(), env.end(),
                                    [&](const std::string& v) { return v.substr(0, v.find('=')) == name; });
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp, argv;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argsCopy = args;
    for (std::string& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);

    static int counter = 0;
    const std::string stem = (scratch / ("run-" + std::to_string(getpid()) + "-" + std::to_string(++counter))).string();
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    RunResult result;
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot start " + args[0];
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

// `cmake --install` of the build under test into DESTDIR=`destdir`, as a user or CPack runs it.
inline void stageInstall(const fs::path& destdir, const std::string& prefix, bool strip, const fs::path& scratch) {
    std::vector<std::string> args = {KELTO_CMAKE, "--install", KELTO_BUILD_DIR, "--prefix", prefix};
    if (strip) args.push_back("--strip");
    RunResult r = run(args, scratch, {"DESTDIR=" + destdir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

// One entry of a file tree: 'd' folder, 'f' file or 'l' link, its permission bits and, for files,
// its bytes.
struct Entry {
    char type = '?';
    unsigned mode = 0;
    std::string bytes;
    bool operator==(const Entry&) const = default;
};

// Every entry below `root`, by its path relative to `root`.
inline std::map<std::string, Entry> readTree(const fs::path& root) {
    std::map<std::string, Entry> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) continue;
        Entry e;
        e.mode = st.st_mode & 07777;
        e.type = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : S_ISREG(st.st_mode) ? 'f' : '?';
        if (e.type == 'f') e.bytes = readFile(it->path());
        tree[fs::relative(it->path(), root).string()] = e;
    }
    return tree;
}

// The expected files below a prefix, as the build lists them: "MODE PATH" per line.
inline std::map<std::string, unsigned> expectedFiles() {
    std::map<std::string, unsigned> files;
    std::istringstream in(readFile(KELTO_EXPECTED_FILES));
    std::string mode, path;
    while (in >> mode >> path) files[path] = static_cast<unsigned>(std::stoul(mode, nullptr, 8));
    return files;
}

inline bool isElf(const std::string& bytes) { return bytes.rfind("\x7f" "ELF", 0) == 0; }

// The names of the libraries an ELF file needs and its run paths, from readelf's dynamic section.
struct DynamicSection {
    std::vector<std::string> needed;
    std::vector<std::string> runPaths;  // RPATH and RUNPATH entries
};

inline DynamicSection readDynamic(const fs::path& file, const fs::path& scratch) {
    DynamicSection d;
    RunResult r = run({"readelf", "--dynamic", "--wide", file.string()}, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        size_t open = line.find('['), close = line.rfind(']');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string value = line.substr(open + 1, close - open - 1);
        if (line.find("(NEEDED)") != std::string::npos) d.needed.push_back(value);
        if (line.find("(RPATH)") != std::string::npos || line.find("(RUNPATH)") != std::string::npos)
            d.runPaths.push_back(value);
    }
    return d;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace install_test
