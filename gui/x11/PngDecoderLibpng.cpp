// PNG decoding with libpng's simplified reader.
#include <png.h>

#include <cstring>

#include "gui/PngDecoder.h"

// Decodes a PNG in memory to BGRA, four bytes a pixel, in two steps: the header, then all pixels
// into one buffer. The picture is reset first and filled only after both succeed, so a refused one
// leaves nothing half-decoded.
bool decodePng(const unsigned char* data, size_t size, DecodedPicture& picture) {
    picture = DecodedPicture{};
    if (!data || size == 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    image.format = PNG_FORMAT_BGRA;
    // Checked before the buffer is sized from these header values.
    if (image.width == 0 || image.height == 0 || image.width > kLargestPictureSide ||
        image.height > kLargestPictureSide) {
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture.bgra = std::move(pixels);
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    return true;
}
