// The progress bar: drawn on a terminal for a long input, never into a pipe or with --quiet.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

// Runs kelto-render with stderr on a new pseudo-terminal and returns what it wrote there.
std::string renderOnTerminal(const std::vector<std::string>& args, int& exitCode) {
    // Stays -1 on each early return, so a caller that expects 0 fails as well.
    exitCode = -1;
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return "";
    }
    // ptsname() returns a static buffer that a later call may overwrite, hence the copy.
    std::string slaveName = ptsname(master);
    std::vector<std::string> all = {KELTO_RENDER_PATH, "--plugin", KELTO_MODULE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings inside `all`, which must not grow or be changed until the
    // spawn is done.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child opens the terminal's other end, as its stderr. Standard output goes to
    // /dev/null, so the returned text is what came through stderr alone.
    posix_spawn_file_actions_addopen(&actions, 2, slaveName.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn() returns the error number itself, so any value but 0 means that no child exists
    // to wait for.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << argv[0];
        close(master);
        return "";
    }
    // Read while the child runs, so that it can never block on a full terminal buffer.
    std::string text;
    int status = 0;
    bool exited = false;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // The 20 ms timeout paces the exit check below while the child is silent. A hang-up
        // without data sets no POLLIN and falls through to that check too.
        if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<size_t>(n));
                // Skips the exit check as long as data keeps coming, so the loop ends only after a
                // pass that found nothing to read.
                continue;
            }
        }
        if (exited) break;
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;  // one more pass drains the rest
    }
    close(master);
    // A child killed by a signal has no exit code and is reported as -1.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

struct ProgressCase {
    const char* name;
    double seconds;
    bool quiet;
    bool expectBar;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(RenderProgress, BarOnlyOnATerminalForLongInputs) {
    const ProgressCase& c = GetParam();
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 440.0, c.seconds);
    std::vector<std::string> args = {dir / "in.wav", dir / "out.wav"};
    // Goes in front, so that the two file names stay last.
    if (c.quiet) args.insert(args.begin(), "--quiet");
    int exitCode = -1;
    std::string shown = renderOnTerminal(args, exitCode);
    EXPECT_EQ(exitCode, 0) << shown;
    if (c.expectBar) {
        EXPECT_NE(shown.find("100%"), std::string::npos) << shown;
        EXPECT_NE(shown.find("x real time"), std::string::npos) << shown;
        EXPECT_NE(shown.find("left"), std::string::npos) << shown;
    } else {
        // Nothing at all may appear, so a stray warning fails these cases as well as a bar.
        EXPECT_EQ(shown, "");
    }
}

// The quiet case repeats the 8 s of the first one, so only the option can account for the missing
// bar; the 1 s case differs from the first in length alone.
INSTANTIATE_TEST_SUITE_P(Cases, RenderProgress,
                         ::testing::Values(ProgressCase{"LongInput", 8.0, false, true},
                                           ProgressCase{"LongInputQuiet", 8.0, true, false},
                                           ProgressCase{"ShortInput", 1.0, false, false}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) {
                             return std::string(info.param.name);
                         });

// Into a pipe or file there is no bar, however long the input.
TEST(RenderProgressPiped, NothingOnStderrWhenPiped) {
    ScratchDir dir;
    // As long as the input that does get a bar on a terminal, and again without --quiet, so the
    // pipe or file is the only reason for silence.
    render_test::writeSine(dir / "in.wav", 440.0, 8.0);
    render_test::RunResult r = render_test::runRender({dir / "in.wav", dir / "out.wav"}, dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
