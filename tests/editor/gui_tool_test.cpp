// kelto-gui: the editor in a top-level window of the tool's own, and its screenshot option.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/editor/EditorWindow.h"

namespace editor_test {
namespace {

int runTool(const std::string& arguments) {
    const std::string command = std::string(KELTO_GUI_PATH) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GuiTool, WithoutAModuleItExplainsItsUse) {
    EXPECT_EQ(runTool(""), 2);
    EXPECT_EQ(runTool("--program"), 2);
    EXPECT_EQ(runTool(std::string(KELTO_MODULE_PATH) + " --program x"), 2);
}

TEST(GuiTool, AFileThatIsNoModuleFails) {
    EXPECT_EQ(runTool("/nonexistent/Kelto.so"), 1);
}

TEST(GuiTool, ScreenshotShowsTheEditorsBackground) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    ScreenLock lock(name);
    char folder[] = "/tmp/kelto-gui-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/shot.png";
    ASSERT_EQ(runTool(std::string(KELTO_MODULE_PATH) + " --program 0 --screenshot " + file), 0);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<Rgba> pixels(PNG_IMAGE_SIZE(image) / 4);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, 552u);
    ASSERT_EQ(image.height, 372u);
    std::remove(file.c_str());
    std::remove(folder);

    // The top edge carries no control: it is the background picture itself.
    Screenshot shot;
    shot.width = 552;
    shot.height = 372;
    for (const Rgba& p : pixels) shot.pixels.push_back((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b);
    const Picture background = decodePicture(128);
    std::string first;
    EXPECT_EQ(countDifferences(shot, 0, 0, 552, 12, {{&background, 0, 0, 0, 0, 552, 372}}, &first), 0) << first;
}

}  // namespace
}  // namespace editor_test
