// Debian's own LV2 tools on the bundle: lv2info lists everything, lv2apply renders a file as our VST2 host does.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "params/ParamTable.h"
#include "params/ProgramBank.h"
#include "tests/lv2/DualRender.h"

namespace {

using namespace lv2_test;
namespace fs = std::filesystem;

// Runs a shell command with LV2_PATH at the bundle's folder; its standard output and exit status.
std::string capture(const std::string& command, int& status) {
    // The shell started by popen inherits this environment, so the value must be set first; the 1
    // replaces one already there, and it stays set for later tests in this process.
    setenv("LV2_PATH", KELTO_LV2_PATH, 1);
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    // Reads until end of file, so the command can't block on a full pipe while pclose waits for
    // it.
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 3 arrives as 768 and
    // is unpacked to 3 here. A command killed by a signal gives -1, as a failed popen does.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(HostTools, Lv2infoListsPortsAndPresets) {
    int status = 0;
    const std::string info = capture("lv2info " KELTO_URI " 2>&1", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Binary:"), std::string::npos);
    EXPECT_NE(info.find("Kelto_dsp.so"), std::string::npos);
    // The newline in the pattern ends the name, so a longer name that merely begins the same way
    // does not count.
    for (int p = 0; p < kNumPrograms; ++p)
        EXPECT_NE(info.find(std::string("  ") + factoryBank[p].name + "\n"), std::string::npos) << factoryBank[p].name;
    for (int32_t k = 0; k < kNumParams; ++k)
        EXPECT_NE(info.find(std::string("Name:        ") + paramTable[k].name + "\n"), std::string::npos)
            << paramTable[k].name;
    // Ports count from 0, so the highest index is one below kNumPorts. The colon closes the
    // number: "Port 2:" is not found in "Port 25:".
    const std::string last = "Port " + std::to_string(kNumPorts - 1) + ":";
    const std::string beyond = "Port " + std::to_string(kNumPorts) + ":";
    EXPECT_NE(info.find(last), std::string::npos);
    EXPECT_EQ(info.find(beyond), std::string::npos);
    EXPECT_NE(info.find("= \"SINE / RECT-1 / OCTAVE 1\""), std::string::npos) << "scale point labels";
}

// The DSP binary exports its descriptor function and nothing else.
TEST(HostTools, TheBinaryExportsOnlyItsDescriptor) {
    int status = 0;
    // A pipeline's status is that of its last command, here awk; if nm fails, the exact comparison
    // of the text catches it.
    const std::string symbols =
        capture("nm -D --defined-only " KELTO_LV2_PATH "/Kelto.lv2/Kelto_dsp.so | awk '{print $3}'", status);
    ASSERT_EQ(status, 0) << symbols;
    EXPECT_EQ(symbols, "lv2_descriptor\n");
}

// It needs the C and C++ runtimes only: no LV2 host library (lilv, serd, sord) is linked in.
TEST(HostTools, TheBinaryNeedsNoLv2Library) {
    int status = 0;
    // sed keeps just the bracketed name of each NEEDED entry: "(NEEDED) Shared library:
    // [libm.so.6]" becomes "libm.so.6".
    const std::string needed = capture("readelf --dynamic --wide " KELTO_LV2_PATH
                                       "/Kelto.lv2/Kelto_dsp.so | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p' | sort",
                                       status);
    ASSERT_EQ(status, 0) << needed;
    const std::set<std::string> runtimes = {"libc.so.6", "libgcc_s.so.1", "libm.so.6", "libstdc++.so.6"};
    std::istringstream lines(needed);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(runtimes.count(line)) << line;
    // Empty output would pass the loop without a single check, so a minimum count is required too.
    EXPECT_GE(count, 2) << needed;
}

// lv2apply runs the plug-in one frame per run, with the given controls; our VST2 host, with the
// same values and one-frame blocks, gives the same file.
TEST(HostTools, Lv2applyRendersAFileAsTheVst2ModuleDoes) {
    // Set before either side starts: lv2apply inherits it as a child process, and the VST2
    // instance below runs in this one.
    setenv("KELTO_SEED", "3", 1);
    // mkdtemp replaces the X's in place, so this has to be a writable array, and the path is
    // copied only afterwards.
    char pattern[] = "/tmp/kelto-lv2apply-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const uint32_t frames = 9000;
    const Stereo in = testSignal(frames, 44100.0);

    SF_INFO format{};
    format.samplerate = 44100;
    format.channels = 2;
    // Float samples pass through the file without rounding to integers, which the exact comparison
    // at the end depends on.
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((folder + "/in.wav").c_str(), SFM_WRITE, &format);
    ASSERT_NE(file, nullptr);
    std::vector<float> interleaved(2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = in.left[i];
        interleaved[2 * i + 1] = in.right[i];
    }
    ASSERT_EQ(sf_writef_float(file, interleaved.data(), frames), static_cast<sf_count_t>(frames));
    // Closing completes the header and flushes the data before lv2apply opens the file.
    sf_close(file);

    int status = 0;
    const std::string log = capture("lv2apply -i " + folder + "/in.wav -o " + folder +
                                        "/out.wav -c freq 0.62 -c feedback 0.5 -c notches 0.25 " KELTO_URI " 2>&1",
                                    status);
    ASSERT_EQ(status, 0) << log;

    // libsndfile wants the format field zero when opening for reading, then fills the structure
    // in.
    SF_INFO outFormat{};
    file = sf_open((folder + "/out.wav").c_str(), SFM_READ, &outFormat);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(outFormat.channels, 2);
    ASSERT_EQ(outFormat.frames, static_cast<sf_count_t>(frames));
    std::vector<float> rendered(2 * frames);
    ASSERT_EQ(sf_readf_float(file, rendered.data(), frames), static_cast<sf_count_t>(frames));
    sf_close(file);

    auto vst = testing_support::newInstance();
    ASSERT_NE(vst, nullptr);
    vst->start(44100.0f, 1);
    // The command line gives lv2apply no tempo or position, so this host offers none either.
    vst->transport().available = false;
    vst->setParameter(kNotches, 0.25f);
    vst->setParameter(kFeedback, 0.5f);
    vst->setParameter(kFreq, 0.62f);
    Stereo expected{std::vector<float>(frames), std::vector<float>(frames)};
    vst->processBlocks(in.left.data(), in.right.data(), expected.left.data(), expected.right.data(), frames, 1);
    Stereo got{std::vector<float>(frames), std::vector<float>(frames)};
    for (uint32_t i = 0; i < frames; ++i) {
        got.left[i] = rendered[2 * i];
        got.right[i] = rendered[2 * i + 1];
    }
    // -1 stands for no differing frame; the second check rules out both sides agreeing merely
    // because they passed the input through.
    EXPECT_EQ(firstDifference(expected, got), -1);
    EXPECT_NE(firstDifference(in, got), -1) << "the file went through the effect";
    fs::remove_all(folder);
}

}  // namespace
