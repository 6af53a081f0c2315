// The pictures a program hands to the toolkit at run time: PNG data by number and density.
#pragma once

#include <cstddef>

// One picture as the toolkit decodes it.
struct BitmapResource {
    const unsigned char* data;  // null when there is no picture of that number
    size_t size;
    double scale = 1.0;  // the density it is drawn at: its pixels per logical pixel
};

// One row of a program's picture table: the picture `id` drawn at `scale`, as PNG bytes.
struct BitmapEntry {
    int id;
    double scale;
    const unsigned char* data;
    size_t size;
};

// The program's pictures: a constant table that outlives every bitmap made from it. Any thread
// may search it (it only reads constant data).
class CBitmapTable {
public:
    constexpr CBitmapTable(const BitmapEntry* entries, size_t count) : entries(entries), count(count) {}

    // The picture `id` drawn for the scale nearest to `scale` among those there are; of equally near
    // ones the denser (the sharper when reduced). {nullptr, 0, 1} when the table has no such number.
    BitmapResource find(int id, double scale = 1.0) const;

private:
    const BitmapEntry* entries;
    size_t count;
};
