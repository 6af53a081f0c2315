// An interrupted render: the signal ends the process, its temporary file is removed, and the
// output that existed before is untouched.
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

bool hasPartialFile(const ScratchDir& dir) {
    for (const std::string& name : dir.entries())
        if (name.find(".partial-") != std::string::npos) return true;
    return false;
}

class RenderInterrupt : public ::testing::TestWithParam<int> {};

TEST_P(RenderInterrupt, SignalLeavesNoPartialFileAndKeepsTheOldOutput) {
    ScratchDir dir;
    // An hour of tail keeps the render running long after the signal, however slowly this test
    // program gets to look at the folder on a loaded machine.
    render_test::writeSine(dir / "long.wav", 440.0, 2.0);
    { std::ofstream(dir / "out.wav") << "previous result"; }
    pid_t pid =
        render_test::spawnRender({"--program", "10", "--tail", "3600", dir / "long.wav", dir / "out.wav"}, dir);
    ASSERT_GT(pid, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!hasPartialFile(dir) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(hasPartialFile(dir)) << "the render never started writing";
    kill(pid, GetParam());
    int signalled = 0;
    render_test::finishRender(pid, dir, &signalled);
    EXPECT_EQ(signalled, GetParam()) << "the render was not ended by the signal";
    EXPECT_FALSE(hasPartialFile(dir));
    EXPECT_EQ(render_test::fileBytes(dir / "out.wav"), "previous result");
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderInterrupt, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
