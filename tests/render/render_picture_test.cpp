// The spectrogram picture: a valid PNG of the documented size, with the analysis in it.
#include <cairo.h>

#include <set>

#include "tests/render/RenderSupport.h"

namespace {

using render_test::ScratchDir;

constexpr int kWidth = 1600;  // the size that --help and the README state
constexpr int kHeight = 640;

uint32_t bigEndian(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

TEST(RenderSpectrogram, ValidPngOfTheStatedSize) {
    ScratchDir dir;
    render_test::writeSine(dir / "in.wav", 1000.0, 1.0);
    render_test::RunResult r = render_test::runRender(
        {"--program", "1", "--spectrogram", dir / "s.png", dir / "in.wav", dir / "out.wav"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string png = render_test::fileBytes(dir / "s.png");
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), static_cast<uint32_t>(kWidth));
    EXPECT_EQ(bigEndian(png, 20), static_cast<uint32_t>(kHeight));

    // It decodes as a whole, and it is a picture rather than a blank: many distinct colours.
    cairo_surface_t* image = cairo_image_surface_create_from_png((dir / "s.png").c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(image), kHeight);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3)
            colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFF);
    EXPECT_GT(colours.size(), 50u);
    cairo_surface_destroy(image);
    std::vector<std::string> expected = {".home", "in.wav", "out.wav", "s.png"};
    EXPECT_EQ(dir.entries(), expected);
}

}  // namespace
