// Tests' child processes: a program started with an edited environment and its output in files,
// waited for, and its exit and output read back.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace child_process {

struct RunResult {
    int exitCode = -1;  // 128 + the signal for a child that a signal ended
    std::string out;
    std::string err;
};

inline std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This process's environment without the variables named in `unset` and with every NAME=VALUE of
// `set` added, replacing one of the same name.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& set,
                                                const std::vector<std::string>& unset = {}) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = nameOf(entry);
        bool dropped = false;
        for (const std::string& s : set) dropped = dropped || nameOf(s) == name;
        for (const std::string& u : unset) dropped = dropped || u == name;
        if (!dropped) environment.push_back(entry);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    return environment;
}

// The ELF machine field of a program file (bytes 18 and 19, little-endian), 0 for any other file.
inline unsigned elfMachine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    if (!in.read(header, sizeof header) || std::memcmp(header, "\x7f" "ELF", 4) != 0) return 0;
    return static_cast<unsigned char>(header[18]) | static_cast<unsigned>(static_cast<unsigned char>(header[19])) << 8;
}

// A cross build's tests run under a user-mode emulator (KELTO_EMULATOR, its words separated by
// spaces), which does not follow a child into another program: a child that is a program of the
// build's own machine starts through the emulator too. Host programs (dpkg, tar) start as they are.
inline std::vector<std::string> throughEmulator(const std::vector<std::string>& args) {
#if defined(KELTO_EMULATOR)
    if (!args.empty() && args[0].find('/') != std::string::npos && elfMachine(args[0]) != 0 &&
        elfMachine(args[0]) == elfMachine("/proc/self/exe")) {
        std::vector<std::string> emulated;
        const std::string words = KELTO_EMULATOR;
        for (size_t at = 0; at < words.size();) {
            const size_t end = std::min(words.find(' ', at), words.size());
            if (end > at) emulated.push_back(words.substr(at, end - at));
            at = end + 1;
        }
        emulated.insert(emulated.end(), args.begin(), args.end());
        return emulated;
    }
#endif
    return args;
}

// Starts args[0] (searched in PATH when it has no slash) with no input and its standard output and
// error going to the two files (one file for both when they are the same path), so a chatty child
// cannot block on a full pipe. The child's id, or -1 with the reason in `error`.
inline pid_t spawn(const std::vector<std::string>& args, std::vector<std::string> environment,
                   const std::string& outPath, const std::string& errPath, std::string& error) {
    std::vector<std::string> argsCopy = throughEmulator(args);
    std::vector<char*> argv, envp;
    for (std::string& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errPath == outPath)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);  // one file offset, so neither overwrites the other
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "cannot start " + args[0] + ": " + std::strerror(spawned);
        return -1;
    }
    return pid;
}

// Waits for a child from spawn and reads (then removes) its output files; `signalled` gets the
// signal that ended it, or 0.
inline RunResult finish(pid_t pid, const std::string& outPath, const std::string& errPath, int* signalled = nullptr) {
    RunResult result;
    if (pid < 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (signalled) *signalled = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = readFileBytes(outPath);
    result.err = readFileBytes(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace child_process
