// --plugin NAME for a file in the current folder loads that file, as the user means, instead of
// sending the name to the library search.
#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

TEST(RenderPluginPath, ANameInTheCurrentFolderIsThatFile) {
    ScratchDir dir;
    std::filesystem::copy_file(KELTO_MODULE_PATH, dir.path() / "Kelto.so");
    render_test::writeSine(dir / "in.wav", 440.0, 0.1);
    std::filesystem::create_directories(dir.path() / ".home");
    const std::string out = dir / ".out";
    std::string error;
    // The render runs in the scratch folder, with nothing in ~/.vst and no library path to find it by.
    const pid_t pid = child_process::spawn(
        {"sh", "-c", "cd \"$1\" && exec \"$2\" --quiet --plugin Kelto.so in.wav out.wav", "sh", dir.path().string(),
         KELTO_RENDER_PATH},
        child_process::environmentWith({"HOME=" + (dir.path() / ".home").string()}, {"LD_LIBRARY_PATH"}), out, out,
        error);
    ASSERT_GT(pid, 0) << error;
    const child_process::RunResult r = child_process::finish(pid, out, out);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(render_test::readAudio(dir / "out.wav").frames(), 4410u);
}

}  // namespace
