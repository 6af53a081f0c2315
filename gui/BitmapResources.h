// Where the toolkit finds the PNG data of a picture by its number; the program using the toolkit defines it.
#pragma once

#include <cstddef>

struct BitmapResource {
    const unsigned char* data;  // null when there is no picture of that number
    size_t size;
};

BitmapResource findBitmapResource(int id);
