// What the tool tells about the module and itself: programs, parameters, usage, and which module
// it loads when none is named.
#include <sstream>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(RenderLists, ProgramsByNumberAndName) {
    ScratchDir dir;
    render_test::RunResult r = render_test::runRender({"--list-programs"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> list = lines(r.out);
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list[0], " 0  Rodudi Rovar");
    EXPECT_EQ(list[1], " 1  Vanilla Shift Up");
    EXPECT_EQ(list[28], "28  X-Feedback u, d, u, d...");
    EXPECT_EQ(list[31], "31  Vibrato-3");
}

// The parameter list shows the state after --program and --set, in the host's own texts.
TEST(RenderLists, ParametersAfterProgramAndSettings) {
    ScratchDir dir;
    render_test::RunResult r =
        render_test::runRender({"--program", "Vanilla Shift Up", "--set", "RANGE=1", "--list-params"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> list = lines(r.out);
    ASSERT_EQ(list.size(), 24u);  // a heading and 23 parameters
    auto field = [](const std::string& line, int k) {
        std::istringstream in(line);
        std::string word;
        for (int i = 0; i <= k; ++i) in >> word;
        return word;
    };
    EXPECT_EQ(field(list[1], 1), "FREQ");
    EXPECT_EQ(field(list[1], 2), "0.6");
    EXPECT_EQ(field(list[1], 3), "0.1");  // 0.2 cubed times the low range's 10 Hz, one decimal
    EXPECT_EQ(field(list[17], 1), "RANGE");
    EXPECT_EQ(field(list[17], 3), "LOW");
    EXPECT_EQ(field(list[23], 0), "22");
    EXPECT_EQ(field(list[23], 1), "D-XFADE");
}

TEST(RenderLists, HelpGoesToStdoutAndSucceeds) {
    ScratchDir dir;
    render_test::RunResult r = render_test::runRender({"--help"}, dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: kelto-render", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("1600 x 640"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

// Without --plugin the tool loads ~/.vst/Kelto.so when there is one, else the module built beside it.
TEST(RenderDefaultModule, BuiltModuleWhenNoneIsInstalled) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 1000.0, 0.5);
    render_test::RunResult r = render_test::runRender({"--program", "1", dir / "in.wav", dir / "out.wav"}, dir, false);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(render_test::readAudio(dir / "out.wav").frames(), 22050u);
}

TEST(RenderDefaultModule, InstalledModuleComesFirst) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 1000.0, 0.5);
    std::filesystem::create_directories(dir.path() / ".home/.vst");
    { std::ofstream(dir / ".home/.vst/Kelto.so") << "not a module"; }
    render_test::RunResult r = render_test::runRender({dir / "in.wav", dir / "out.wav"}, dir, false);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("cannot load " + (dir / ".home/.vst/Kelto.so")), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}

}  // namespace
