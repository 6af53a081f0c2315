// scripts/demo.sh --remove takes the demo's copies out of the user's plug-in folders, and nothing
// else: afterwards hosts and kelto-render load an installed package again.
#include "tests/install/InstallSupport.h"

namespace {

using namespace install_test;

TEST(DemoRemove, TakesAwayWhatTheDemoInstalledAndNothingElse) {
    ScratchDir dir;
    const fs::path home = dir / "home";
    // What the demo leaves, beside a plug-in of another maker that must stay.
    fs::create_directories(home / ".vst");
    fs::create_directories(home / ".lv2/Kelto.lv2");
    fs::create_directories(home / ".lv2/other.lv2");
    fs::create_directories(home / ".vst3/Kelto.vst3/Contents/x86_64-linux");
    fs::create_directories(home / ".vst3/Other.vst3");
    fs::create_directories(home / ".clap");
    for (const char* file : {".vst/Kelto.so", ".vst/Other.so", ".lv2/Kelto.lv2/manifest.ttl", ".lv2/Kelto.lv2/Kelto_dsp.so",
                             ".lv2/other.lv2/manifest.ttl", ".vst3/Kelto.vst3/Contents/x86_64-linux/Kelto.so",
                             ".clap/Kelto.clap", ".clap/Other.clap"})
        std::ofstream(home / file) << "x";

    RunResult r = run({std::string(KELTO_SOURCE_DIR) + "/scripts/demo.sh", "--remove"}, dir.path(),
                      {"HOME=" + home.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(home / ".vst/Kelto.so"));
    EXPECT_FALSE(fs::exists(home / ".lv2/Kelto.lv2"));
    EXPECT_FALSE(fs::exists(home / ".vst3/Kelto.vst3"));
    EXPECT_FALSE(fs::exists(home / ".clap/Kelto.clap"));
    EXPECT_TRUE(fs::exists(home / ".vst/Other.so"));
    EXPECT_TRUE(fs::exists(home / ".lv2/other.lv2/manifest.ttl"));
    EXPECT_TRUE(fs::exists(home / ".vst3/Other.vst3"));
    EXPECT_TRUE(fs::exists(home / ".clap/Other.clap"));
    EXPECT_NE(r.out.find("Removed " + (home / ".vst/Kelto.so").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Removed " + (home / ".lv2/Kelto.lv2").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Removed " + (home / ".vst3/Kelto.vst3").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Removed " + (home / ".clap/Kelto.clap").string()), std::string::npos) << r.out;
    // It said nothing else: no build, no render on the way.
    EXPECT_EQ(lines(r.out).size(), 4u) << r.out;

    // A second time there is nothing left to remove, and that is no error.
    r = run({std::string(KELTO_SOURCE_DIR) + "/scripts/demo.sh", "--remove"}, dir.path(), {"HOME=" + home.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
