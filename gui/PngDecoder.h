// Decoding of the PNG data of a picture into straight-alpha pixels, by the platform's library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pictures are small; a header claiming more than this on a side is damaged, not one of ours.
constexpr uint32_t kLargestPictureSide = 16384;

// Rows top to bottom, no padding, 4 bytes a pixel in the order blue, green, red, alpha.
struct DecodedPicture {
    std::vector<unsigned char> bgra;
    int32_t width = 0;
    int32_t height = 0;
};

// False, with `picture` left empty, for data that is not a whole PNG picture of a sane size.
bool decodePng(const unsigned char* data, size_t size, DecodedPicture& picture);
