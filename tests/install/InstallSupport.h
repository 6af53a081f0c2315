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

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace install_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ScratchDir : public ScratchFolder {
public:
    ScratchDir() : ScratchFolder("install") {}
    fs::path operator/(const std::string& name) const { return path() / name; }
};

inline std::string readFile(const fs::path& path) { return child_process::readFileBytes(path); }

using child_process::RunResult;

// Runs argv[0] (searched in PATH) with NAME=VALUE entries added to or replacing the environment;
// stdout and stderr go through files in `scratch`.
inline RunResult run(const std::vector<std::string>& args, const fs::path& scratch,
                     const std::vector<std::string>& env = {}) {
    static int counter = 0;
    const std::string stem = (scratch / ("run-" + std::to_string(getpid()) + "-" + std::to_string(++counter))).string();
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    std::string error;
    const pid_t pid = child_process::spawn(args, child_process::environmentWith(env), outPath, errPath, error);
    if (pid < 0) {
        RunResult result;
        result.err = error;
        return result;
    }
    return child_process::finish(pid, outPath, errPath);
}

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
