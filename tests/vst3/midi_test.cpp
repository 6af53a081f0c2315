// MIDI control: every controller on every channel maps to a hidden parameter whose moves reach the
// instance as control changes, bound through the per-user controller file as in the VST2 module;
// a parameter a controller moved is reported in the output changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/ScratchFolder.h"
#include "tests/vst3/RenderCompare.h"

using namespace vst3test;

namespace {

TEST(Vst3Midi, EveryControllerOnEveryChannelHasItsParameter) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    auto mapping = v3::query<v3::IMidiMapping>(instance->controller());
    ASSERT_TRUE(mapping);
    for (v3::int16 channel = 0; channel < 16; ++channel) {
        for (v3::int16 cc = 0; cc < 128; ++cc) {
            v3::ParamID id = 0;
            ASSERT_EQ(mapping->getMidiControllerAssignment(0, channel, cc, id), v3::kResultOk);
            EXPECT_EQ(id, kControllerBase + static_cast<v3::ParamID>(cc));
        }
    }
    struct Refused {
        v3::int32 bus;
        v3::int16 channel, cc;
    };
    for (const Refused& r : {Refused{1, 0, 7}, Refused{0, 16, 7}, Refused{0, -1, 7}, Refused{0, 0, v3::kAfterTouch},
                             Refused{0, 0, v3::kPitchBend}, Refused{0, 0, -1}}) {
        v3::ParamID id = 77;
        EXPECT_EQ(mapping->getMidiControllerAssignment(r.bus, r.channel, r.cc, id), v3::kResultFalse)
            << r.bus << " " << r.channel << " " << r.cc;
    }
}

// A controller file binding CC 7 to MIX and CC 20 to LFO1RATE: the moves render as MIDI messages
// to the VST2 module at the same frames, and the host hears of each moved parameter.
class BoundControllers : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved_ = old ? old : "";
        hadOld_ = old != nullptr;
        std::filesystem::create_directories(folder_.path() / "Kelto");
        uint8_t file[192] = {};
        std::memset(file + 64, 31, 128);
        file[64 + 7] = 32 + 1;
        file[64 + 20] = 32 + 4;
        std::ofstream(folder_.path() / "Kelto" / "Kelto.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(file), sizeof(file));
        setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    ScratchFolder folder_{"vst3-midi"};
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(BoundControllers, MovesRenderAsControlChangesAndAreReported) {
    Script s;
    s.blocks = std::vector<int32_t>(20, 512);
    s.points = {{1, 0, kControllerBase + 7, 0.0},        {3, 200, kControllerBase + 7, 64 / 127.0},
                {9, 511, kControllerBase + 20, 100 / 127.0}, {9, 511, kControllerBase + 21, 1.0},
                {12, 3, kControllerBase + 7, 1.0}};
    const Signal in(20 * 512);
    std::vector<Point> reported;
    const Stereo a = renderVst2(s, in), b = renderVst3(s, in, &reported);
    EXPECT_EQ(firstDifference(a, b), -1);
    // Reported: MIX at each of its three moves, LFO1RATE once; nothing for the unbound CC 21.
    std::vector<Point> expected = {{1, 0, 1, 0.0}, {3, 200, 1, 64 / 127.0f}, {9, 511, 4, 100 / 127.0f}, {12, 3, 1, 1.0}};
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reported[i].block, expected[i].block) << i;
        EXPECT_EQ(reported[i].offset, expected[i].offset) << i;
        EXPECT_EQ(reported[i].id, expected[i].id) << i;
        EXPECT_EQ(static_cast<float>(reported[i].value), static_cast<float>(expected[i].value)) << i;
    }
}

}  // namespace
