// Qtractor's own plug-in scanner (Debian's qtractor 0.9.31) reading Kelto.clap: the name, ports and parameter count it lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kScanner[] = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan";

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
    return parts;
}

// The scanner reads "TYPE:path" lines on its input and answers one line per plug-in found.
child_process::RunResult scan(const std::string& requests, const ScratchFolder& scratch) {
    const std::string out = (scratch.path() / "scan.out").string(), err = (scratch.path() / "scan.err").string();
    const std::string home = (scratch.path() / "home").string();
    fs::create_directories(home);
    std::string error;
    const pid_t pid = child_process::spawn({"/bin/sh", "-c", "printf '%s' \"$1\" | exec \"$2\"", "sh", requests, kScanner},
                                           child_process::environmentWith({"HOME=" + home, "XDG_CONFIG_HOME=" + home}),
                                           out, err, error);
    if (pid < 0) {
        child_process::RunResult failed;
        failed.err = error;
        return failed;
    }
    return child_process::finish(pid, out, err);
}

class QtractorScan : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kScanner)) GTEST_SKIP() << "qtractor is not installed";
    }
    ScratchFolder scratch{"qtractor"};
};

// Beside the VST2 module, so the two listings can be compared: the same name and audio and MIDI
// ports; CLAP counts the bypass parameter too.
TEST_F(QtractorScan, ListsTheModuleAsTheVst2OneWithBypass) {
    const auto result = scan(std::string("VST:") + KELTO_MODULE_PATH + "\nCLAP:" + KELTO_CLAP_PATH + "\n", scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::vector<std::string>> lines;
    std::stringstream in(result.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(fields(line));
    ASSERT_EQ(lines.size(), 2u) << result.out << result.err;
    const auto& vst = lines[0];
    const auto& clap = lines[1];
    ASSERT_GE(clap.size(), 7u) << result.out;
    ASSERT_GE(vst.size(), 7u) << result.out;
    EXPECT_EQ(clap[0], "CLAP");
    EXPECT_EQ(clap[1], "Kelto");
    EXPECT_EQ(clap[2], vst[2]);  // audio channels in:out
    EXPECT_EQ(clap[2], "2:2");
    EXPECT_EQ(clap[3], "1:0");  // the MIDI note input
    EXPECT_EQ(clap[3], vst[3]);
    EXPECT_EQ(clap[4], "24:0");  // the 23 and bypass
    EXPECT_EQ(vst[4], "23:0");
    EXPECT_NE(clap[5].find("RT"), std::string::npos) << clap[5];
    EXPECT_EQ(fs::path(clap[6]), fs::path(KELTO_CLAP_PATH));
}

// A module that is not there, or not a CLAP module, lists nothing and does not end the scanner.
TEST_F(QtractorScan, SkipsWhatIsNotAModule) {
    const auto result =
        scan(std::string("CLAP:/nonexistent/Kelto.clap\nCLAP:") + KELTO_MODULE_PATH + "\nCLAP:" + KELTO_CLAP_PATH + "\n",
             scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::stringstream in(result.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_EQ(fields(lines[0])[1], "Kelto");
}

}  // namespace
