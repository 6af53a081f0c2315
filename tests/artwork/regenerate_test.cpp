// The committed pictures are what the drawing program makes now: it is run into a fresh folder and
// every picture is compared with the committed one, so a change to the drawing that was not
// followed by a re-run (or a hand-edited picture) is caught.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Decoded {
    bool ok = false;
    png_uint_32 width = 0, height = 0, format = 0;
    std::vector<uint8_t> rgba;
};

Decoded decodeFile(const std::string& path) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    d.width = image.width;
    d.height = image.height;
    d.format = image.format;  // the file's own format: colour and alpha flags
    image.format = PNG_FORMAT_RGBA;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) return d;
    d.ok = true;
    return d;
}

class Regenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fresh folder under the system's temporary folder (TMPDIR when set).
        std::string pattern = (std::filesystem::temp_directory_path() / "kelto-artwork-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        folder = made;
        const std::string command = std::string("'") + KELTO_ARTWORK_PROGRAM + "' '" + folder + "'";
        status = std::system(command.c_str());
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::string folder;
    static int status;
};

std::string Regenerated::folder;
int Regenerated::status = -1;

TEST_F(Regenerated, CommittedPicturesMatchTheProgram) {
    ASSERT_EQ(status, 0) << "the drawing program failed";
    // Every picture at 1x, and drawn again at 1.5 and 2 times the resolution.
    std::vector<std::string> names;
    for (const char* suffix : {"", "@1.5x", "@2x"})
        for (int id = 128; id <= 140; ++id) names.push_back(std::to_string(id) + suffix + ".png");
    for (const std::string& name : names) {
        const Decoded fresh = decodeFile(folder + "/" + name);
        const Decoded committed = decodeFile(std::string(KELTO_PICTURE_FOLDER) + "/" + name);
        ASSERT_TRUE(fresh.ok) << name;
        ASSERT_TRUE(committed.ok) << name;
        ASSERT_EQ(fresh.width, committed.width) << name;
        ASSERT_EQ(fresh.height, committed.height) << name;
        EXPECT_EQ(fresh.format, committed.format) << name;
        // cairo, pixman and FreeType draw the same pixels on every machine with the same packages;
        // a channel may still be off by a rounding step, never by more.
        size_t differing = 0;
        const size_t pixels = static_cast<size_t>(fresh.width) * fresh.height;
        for (size_t i = 0; i < pixels; ++i) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(fresh.rgba[i * 4 + c] - committed.rgba[i * 4 + c]) > 2) {
                    ++differing;
                    break;
                }
            }
        }
        EXPECT_EQ(differing, 0u) << name << ": " << differing << " of " << pixels
                                            << " pixels differ; run kelto-artwork editor/resources";
    }
}

}  // namespace
