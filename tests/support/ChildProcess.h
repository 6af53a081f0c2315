// Tests' child processes: a program started with an edited environment and its output in files,
// waited for, and its exit and output read back; none outlives the test that started it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

// The program that execve runs for `name`: itself when it has a slash, else the first executable
// of that name in PATH (empty when there is none).
inline std::string programPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        const std::string candidate = (end == at ? std::string(".") : folders.substr(at, end - at)) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

// Starts args[0] (searched in PATH when it has no slash) with no input and its standard output and
// error going to the two files (one file for both when they are the same path), so a chatty child
// cannot block on a full pipe. The child leads a process group of its own, so stopping the group
// stops whatever it started too; the kernel kills it when the thread that started it ends, so a
// test that dies, times out or is killed takes it along; it inherits no descriptor but its three
// (a lock the test holds stays the test's). The child's id, or -1 with the reason in `error`.
inline pid_t spawn(const std::vector<std::string>& args, std::vector<std::string> environment,
                   const std::string& outPath, const std::string& errPath, std::string& error) {
    // Everything the child needs is made before the fork: after it, in a copy of a process that may
    // have other threads, only async-signal-safe calls run.
    const std::string program = args.empty() ? std::string() : programPath(args[0]);
    if (program.empty()) {
        error = "cannot start " + (args.empty() ? std::string("nothing") : args[0]) + ": not found";
        return -1;
    }
    std::vector<std::string> argsCopy = args;
    std::vector<char*> argv, envp;
    for (std::string& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const bool sameFile = errPath == outPath;
    int report[2];  // the child writes its errno here when it could not start the program
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the parent went before the line above took hold
        int failed = 0;
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // One file offset for both, so neither overwrites the other.
        const int err = sameFile ? out : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            failed = errno;
        // Every other descriptor closes, but the report pipe's, which closes with the exec.
        if (!failed && report[1] > 3) ::close_range(3, static_cast<unsigned>(report[1]) - 1, 0);
        if (!failed) ::close_range(static_cast<unsigned>(report[1]) + 1, ~0u, 0);
        if (!failed) ::execve(program.c_str(), argv.data(), envp.data());
        if (!failed) failed = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &failed, sizeof failed);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        ::close(report[0]);
        return -1;
    }
    ::setpgid(pid, pid);  // also here, so a stop that comes at once finds the group
    int failed = 0;
    ssize_t got;
    while ((got = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failed)) {
        ::waitpid(pid, nullptr, 0);
        error = "cannot start " + args[0] + ": " + std::strerror(failed);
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
    ::kill(-pid, SIGKILL);  // whatever it left behind in its group
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (signalled) *signalled = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = readFileBytes(outPath);
    result.err = readFileBytes(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

// A program started with extra environment variables, its output in a log file; stopped with its
// whole process group, by SIGTERM and by SIGKILL when it does not go, when the test ends.
class ChildProcess {
public:
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
               const std::string& logPath) {
        stop();
        log = logPath;
        std::string error;
        pid = spawn(args, environmentWith(extraEnvironment), log, log, error);
        if (pid < 0) pid = 0;
        return pid != 0;
    }
    bool running() {
        if (!pid) return false;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ::kill(-pid, SIGKILL);  // what it started goes with it
            pid = 0;
            return false;
        }
        return true;
    }
    void stop() {
        if (!running()) return;
        ::kill(-pid, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (!running()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
    pid_t id() const { return pid; }
    std::string output() const { return readFileBytes(log); }
    ~ChildProcess() { stop(); }

private:
    pid_t pid = 0;
    std::string log;
};

}  // namespace child_process
