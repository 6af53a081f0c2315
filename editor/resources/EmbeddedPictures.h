// The table of pictures compiled into the module: number, scale, PNG bytes and their count.
#pragma once

#include <cstddef>

struct EmbeddedPicture {
    int id;
    double scale;
    const unsigned char* data;
    size_t size;
};

// Defined by the source that the build generates from the PNG files.
extern const EmbeddedPicture kEmbeddedPictures[];
extern const size_t kEmbeddedPictureCount;
