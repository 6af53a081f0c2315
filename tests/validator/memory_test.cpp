// After resume, processing touches no memory page that resume did not already touch; the resident
// size of one instance at each rate.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/validator/BareHost.h"
#include "tests/validator/ValidatorSupport.h"

using namespace validator;

namespace {

// Large blocks always from fresh mappings, from the start of the program: otherwise the C library,
// having seen a large block freed, raises its threshold and serves later ones from heap pages that
// an earlier instance made resident.
const bool fixedThreshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;

// Anonymous resident memory of the process in bytes (heap and anonymous mappings, not the files).
long residentAnonymousBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8)) * 1024;
    return -1;
}

class ResidentMemory : public ::testing::TestWithParam<float> {};

}  // namespace

// Resume writes the delay rings when it allocates them; a ring left to the kernel's lazy zero pages
// would fault in page by page on the audio thread as the write position moves through it.
TEST_P(ResidentMemory, ProcessingTouchesNoNewPages) {
    const float rate = GetParam();
    const Stereo in = noise(8192, 5, 0.5f);
    Stereo out(8192);
    float* inputs[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
    float* outputs[2] = {out.left.data(), out.right.data()};
    timeInfo = VstTimeInfo{};
    timeInfo.tempo = 60.0;
    timeInfo.flags = kVstTempoValid;
    ASSERT_TRUE(fixedThreshold);
    ASSERT_TRUE(testing_support::keltoModule());

    const long before = residentAnonymousBytes();
    Bare fx(rate, 8192);
    ASSERT_NE(fx.e, nullptr);
    fx.call(effSetProgram, 0, 4);
    fx.e->setParameter(fx.e, kDelayTimeL, 1.0f);  // four beats at 60 per minute: the whole ring
    fx.e->setParameter(fx.e, kDelayTimeR, 1.0f);
    const long resumed = residentAnonymousBytes();
    // Past the first wrap of the four-second ring.
    const long blocks = static_cast<long>(rate * 4.5f) / 8192 + 1;
    for (long b = 0; b < blocks; ++b) fx.e->processReplacing(fx.e, inputs, outputs, 8192);
    const long processed = residentAnonymousBytes();

    const long instance = resumed - before;
    std::printf("instance resident at %.0f Hz: %ld KiB; growth while processing: %ld KiB\n", rate, instance / 1024,
                (processed - resumed) / 1024);
    RecordProperty("instanceKiB", std::to_string(instance / 1024));
    // Two rings of four seconds of doubles each, all of it resident.
    EXPECT_GE(instance, 2L * 4 * static_cast<long>(rate) * 8 * 95 / 100);
    EXPECT_LE(processed - resumed, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResidentMemory, ::testing::Values(8000.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "Hz"; });
