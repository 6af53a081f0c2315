// Test helper: a picture of keltoPictures(), its PNG header fields and its pixels as RGBA.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "editor/resources/KeltoPictures.h"

namespace testing_support {

struct DecodedPicture {
    bool ok = false;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = -1;      // as written in the file's header chunk
    std::vector<uint8_t> rgba;  // width * height * 4, decoded by libpng

    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    double luma(int x, int y) const {
        const uint8_t* p = at(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

inline uint32_t readBigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The picture drawn for `scale` (the set nearest to it), or for scale 1.
inline DecodedPicture decodePicture(int id, double scale = 1.0) {
    DecodedPicture picture;
    const BitmapResource resource = keltoPictures().find(id, scale);
    if (!resource.data || resource.size < 33) return picture;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(resource.data, signature, 8) != 0) return picture;
    // The first chunk is the header: length 13, "IHDR", width, height, depth, colour type.
    if (readBigEndian(resource.data + 8) != 13 || std::memcmp(resource.data + 12, "IHDR", 4) != 0) return picture;
    picture.width = static_cast<int>(readBigEndian(resource.data + 16));
    picture.height = static_cast<int>(readBigEndian(resource.data + 20));
    picture.bitDepth = resource.data[24];
    picture.colourType = resource.data[25];

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, resource.data, resource.size)) return picture;
    image.format = PNG_FORMAT_RGBA;
    if (static_cast<int>(image.width) != picture.width || static_cast<int>(image.height) != picture.height) {
        png_image_free(&image);
        return picture;
    }
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return picture;
    picture.ok = true;
    return picture;
}

}  // namespace testing_support
