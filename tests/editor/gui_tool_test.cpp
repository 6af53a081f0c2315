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
    for (const char* scale : {"0", "-2", "abc", "2x", "1e9", ""})
        EXPECT_EQ(runTool(std::string(KELTO_MODULE_PATH) + " --scale '" + scale + "'"), 2) << scale;
}

TEST(GuiTool, AFileThatIsNoModuleFails) {
    EXPECT_EQ(runTool("/nonexistent/Kelto.so"), 1);
}

// A PNG file's pixels as 0xRRGGBB; empty when it cannot be read.
Screenshot readPng(const std::string& file) {
    Screenshot shot;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str())) {
        image.format = PNG_FORMAT_RGBA;
        std::vector<Rgba> pixels(PNG_IMAGE_SIZE(image) / 4);
        if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            shot.width = static_cast<int>(image.width);
            shot.height = static_cast<int>(image.height);
            for (const Rgba& p : pixels) shot.pixels.push_back((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b);
        }
    }
    return shot;
}

// The tool's screenshot with `options`; empty when it failed.
Screenshot toolScreenshot(const std::string& options) {
    Screenshot shot;
    char folder[] = "/tmp/kelto-gui-test-XXXXXX";
    if (!mkdtemp(folder)) return shot;
    const std::string file = std::string(folder) + "/shot.png";
    const int status = runTool(std::string(KELTO_MODULE_PATH) + " --program 0 " + options + " --screenshot " + file);
    if (status == 0) shot = readPng(file);
    std::remove(file.c_str());
    std::remove(folder);
    return shot;
}

TEST(GuiTool, ScreenshotShowsTheEditorsBackground) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    ScreenLock lock(name);
    const Screenshot shot = toolScreenshot("");
    ASSERT_EQ(shot.width, 552);
    ASSERT_EQ(shot.height, 372);
    // The top edge carries no control: it is the background picture itself.
    const Picture background = decodePicture(128);
    std::string first;
    EXPECT_EQ(countDifferences(shot, 0, 0, 552, 12, {{&background, 0, 0, 0, 0, 552, 372}}, &first), 0) << first;
}

// --scale gives the editor the desktop's scale: the panel at that size, from that set's pictures.
TEST(GuiTool, ScaleOptionGivesTheDenserPanel) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    ScreenLock lock(name);
    struct ScaleCase {
        const char* option;
        double scale;
        int width, height;
    };
    for (const ScaleCase& c : {ScaleCase{"--scale 2", 2.0, 1104, 744}, ScaleCase{"--scale 1.5", 1.5, 828, 558}}) {
        const Screenshot shot = toolScreenshot(c.option);
        ASSERT_EQ(shot.width, c.width) << c.option;
        ASSERT_EQ(shot.height, c.height) << c.option;
        const Picture background = decodePicture(128, c.scale);
        ASSERT_EQ(background.width, c.width);
        std::string first;
        const int strip = static_cast<int>(12 * c.scale);
        EXPECT_EQ(countDifferences(shot, 0, 0, c.width, strip, {{&background, 0, 0, 0, 0, c.width, c.height}}, &first), 0)
            << c.option << ": " << first;
    }
}

// The README's pictures of the editor are the editor as this build draws it, pixel for pixel: a
// change to the panel or its texts must come with new pictures (made with the command below).
TEST(GuiTool, ReadmePicturesShowTheEditorAsItDrawsNow) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display";
    ScreenLock lock(name);
    struct PictureCase {
        const char* file;
        const char* option;
    };
    for (const PictureCase& c : {PictureCase{"docs/editor.png", ""}, PictureCase{"docs/editor@2x.png", "--scale 2"}}) {
        const Screenshot readme = readPng(std::string(KELTO_SOURCE_DIR) + "/" + c.file);
        ASSERT_GT(readme.width, 0) << c.file;
        const Screenshot now = toolScreenshot(c.option);
        ASSERT_EQ(now.width, readme.width) << c.file;
        ASSERT_EQ(now.height, readme.height) << c.file;
        size_t differing = 0;
        for (size_t i = 0; i < now.pixels.size(); ++i) differing += now.pixels[i] != readme.pixels[i];
        EXPECT_EQ(differing, 0u) << c.file << " is out of date; make it anew with\n  kelto-gui Kelto.so --program 0 "
                                 << c.option << " --screenshot " << c.file;
    }
}

}  // namespace
}  // namespace editor_test
