// Writes a cairo image surface as an 8-bit PNG of a chosen colour type (RGB or RGBA).
#include "tools/artwork/PngWriter.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Turns cairo's premultiplied 32-bit pixels into packed RGB or RGBA bytes and has libpng encode
// them. The whole picture is converted in memory before the output file is opened, so a surface of
// the wrong format fails without touching the disk. After that, each failure path releases the
// libpng structures and closes the file before it returns false.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    if (alpha == 0) return 0;
    // Adding half of alpha rounds to the nearest value: channel 64 at alpha 128 gives (16320 + 64)
    // / 128 = 128. The channel must not exceed alpha, as premultiplied pixels guarantee, or the
    // result would not fit a byte.
    return static_cast<uint8_t>((channel * 255u + alpha / 2u) / alpha);
}

}  // namespace

bool writePng(cairo_surface_t* surface, PngColour colour, const std::string& path) {
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int channels = colour == PngColour::rgba ? 4 : 3;

    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride, in bytes, because cairo may pad them; the packed output
        // has no padding.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = row[x];
            const uint32_t a = argb >> 24;
            uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * channels];
            if (channels == 4) {
                out[0] = unpremultiply((argb >> 16) & 255u, a);
                out[1] = unpremultiply((argb >> 8) & 255u, a);
                out[2] = unpremultiply(argb & 255u, a);
                out[3] = static_cast<uint8_t>(a);
            } else {
                // Opaque pictures: whatever alpha the drawing left is flattened onto black.
                out[0] = static_cast<uint8_t>((argb >> 16) & 255u);
                out[1] = static_cast<uint8_t>((argb >> 8) & 255u);
                out[2] = static_cast<uint8_t>(argb & 255u);
            }
        }
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    // libpng reports errors by jumping back here. The pixel buffer is built before this point, so
    // the jump skips no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &pixels[static_cast<size_t>(y) * width * channels]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}
