// Where the toolkit finds the PNG data of a picture by its number; the program using the toolkit defines it.
#pragma once

#include <cstddef>

struct BitmapResource {
    const unsigned char* data;  // null when there is no picture of that number
    size_t size;
    double scale = 1.0;  // the density it is drawn at: its pixels per logical pixel
};

// The picture drawn for scale 1.
BitmapResource findBitmapResource(int id);
// The picture of that number drawn for the scale nearest to `scale` among those there are.
BitmapResource findBitmapResource(int id, double scale);
