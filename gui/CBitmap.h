// A picture of the program's table, decoded from PNG once and shared by reference counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/BitmapResources.h"

class CBitmap {
public:
    // Decodes picture `resourceId` of `table` drawn for the scale nearest to `scale`
    // (CBitmapTable::find); a missing or damaged picture leaves the bitmap empty (isLoaded false),
    // and controls then draw nothing for it. The count starts at 1.
    CBitmap(const CBitmapTable& table, int resourceId, double scale = 1.0);
    // Decodes PNG data directly (the same path the resource constructor takes), drawn at `scale`.
    CBitmap(const unsigned char* data, size_t size, double scale = 1.0);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // User-interface thread only.
    void remember() { ++references; }
    void forget();  // deletes the bitmap when the last reference goes

    bool isLoaded() const { return !pixels.empty(); }
    // The size in logical pixels, what layouts and controls reckon with at every scale.
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    // The pixels it holds: the logical size times its scale.
    int32_t getPixelWidth() const { return pixelWidth; }
    int32_t getPixelHeight() const { return pixelHeight; }
    double getScale() const { return scale; }
    int getResourceId() const { return resourceId; }
    // Premultiplied ARGB, one 32-bit word a pixel with alpha in the top byte (cairo's ARGB32 and
    // GDI+'s 32bppPARGB alike), rows top to bottom without padding; null when not loaded.
    const uint32_t* getPixels() const { return pixels.empty() ? nullptr : pixels.data(); }

private:
    ~CBitmap() = default;
    void decode(const BitmapResource& resource);

    int resourceId = -1;
    int32_t references = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    double scale = 1.0;
    std::vector<uint32_t> pixels;
};
