// A test's child processes go with it however it ends, take what they started along, and inherit
// no descriptor of the test's (its screen lock above all).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using namespace std::chrono_literals;

// Whether `pid` names a live process (not a zombie waiting for its parent).
bool alive(pid_t pid) {
    const std::string stat = child_process::readFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Waits, for at most a minute, until `pid` is gone; a process that is about to be killed goes in
// far less, so only a fault waits the whole time.
bool goneSoon(pid_t pid) {
    for (int i = 0; i < 6000 && alive(pid); ++i) std::this_thread::sleep_for(10ms);
    return !alive(pid);
}

// The first number in `path`'s text once it has one (a child's output line).
pid_t numberIn(const std::filesystem::path& path) {
    for (int i = 0; i < 6000; ++i) {
        const std::string text = child_process::readFileBytes(path);
        if (text.find('\n') != std::string::npos) return static_cast<pid_t>(std::stol(text));
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

TEST(ChildProcess, DiesWhenTheProcessThatStartedItDies) {
    ScratchFolder scratch("kelto-child");
    const std::string log = (scratch.path() / "log").string();
    int ids[2];
    ASSERT_EQ(pipe(ids), 0);
    // A stand-in for a test process: it starts a child and then is killed, with no teardown.
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        std::string error;
        const pid_t child = child_process::spawn({"sleep", "1000"}, child_process::environmentWith({}), log, log, error);
        [[maybe_unused]] const ssize_t written = write(ids[1], &child, sizeof child);
        pause();
        _exit(0);
    }
    close(ids[1]);
    pid_t child = 0;
    ASSERT_EQ(read(ids[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(ids[0]);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(alive(child));
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    EXPECT_TRUE(goneSoon(child)) << "the child outlived the process that started it";
    if (alive(child)) kill(child, SIGKILL);
}

TEST(ChildProcess, StopTakesWhatTheChildStartedAlong) {
    ScratchFolder scratch("kelto-child");
    child_process::ChildProcess parent;
    ASSERT_TRUE(parent.start({"sh", "-c", "sleep 1000 & echo $!; wait"}, {}, (scratch.path() / "log").string()));
    const pid_t grandchild = numberIn(scratch.path() / "log");
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(alive(grandchild));
    parent.stop();
    EXPECT_FALSE(parent.running());
    EXPECT_TRUE(goneSoon(grandchild)) << "the child's own child outlived the stop";
    if (alive(grandchild)) kill(grandchild, SIGKILL);
}

TEST(ChildProcess, FinishTakesWhatTheChildLeftBehindAlong) {
    ScratchFolder scratch("kelto-child");
    const std::string out = (scratch.path() / "out").string(), err = (scratch.path() / "err").string();
    std::string error;
    // The shell ends at once and leaves a sleeper in its group, as a host leaves its server.
    const pid_t pid = child_process::spawn({"sh", "-c", "sleep 1000 & echo $!"}, child_process::environmentWith({}),
                                           out, err, error);
    ASSERT_GT(pid, 0) << error;
    const child_process::RunResult result = child_process::finish(pid, out, err);
    EXPECT_EQ(result.exitCode, 0);
    const pid_t left = static_cast<pid_t>(std::stol(result.out));
    EXPECT_TRUE(goneSoon(left)) << "the sleeper outlived the finished child";
    if (alive(left)) kill(left, SIGKILL);
}

TEST(ChildProcess, InheritsNoDescriptorOfTheTest) {
    ScratchFolder scratch("kelto-child");
    // Opened without close-on-exec on purpose: spawn must keep it from the child all the same.
    const int held = open((scratch.path() / "lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    const std::string out = (scratch.path() / "out").string();
    std::string error;
    const pid_t pid = child_process::spawn({"sh", "-c", "ls /proc/$$/fd"}, child_process::environmentWith({}), out, out,
                                           error);
    ASSERT_GT(pid, 0) << error;
    const child_process::RunResult result = child_process::finish(pid, out, out);
    close(held);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // The shell's own three, and whatever it opened itself above them (dash keeps its script on 10).
    std::istringstream listed(result.out);
    std::string fd;
    while (listed >> fd) EXPECT_NE(std::stoi(fd), held) << "the child holds the test's descriptor " << held;
}

TEST(ChildProcess, AProgramThatCannotStartIsAnError) {
    ScratchFolder scratch("kelto-child");
    const std::string out = (scratch.path() / "out").string();
    for (const std::string& program : {std::string("kelto-no-such-program"), (scratch.path() / "nothing").string()}) {
        std::string error;
        EXPECT_EQ(child_process::spawn({program}, child_process::environmentWith({}), out, out, error), -1) << program;
        EXPECT_NE(error.find(program), std::string::npos) << error;
    }
}

}  // namespace
