// A picture of the module's resources, decoded from PNG once and shared by reference counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CBitmap {
public:
    // Decodes picture `resourceId` (findBitmapResource); a missing or damaged picture leaves the
    // bitmap empty (isLoaded false), and controls then draw nothing for it. The count starts at 1.
    explicit CBitmap(int resourceId);
    // Decodes PNG data directly (the same path the resource constructor takes).
    CBitmap(const unsigned char* data, size_t size);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // User-interface thread only.
    void remember() { ++references; }
    void forget();  // deletes the bitmap when the last reference goes

    bool isLoaded() const { return !pixels.empty(); }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    int getResourceId() const { return resourceId; }
    // Premultiplied ARGB, one 32-bit word a pixel with alpha in the top byte (cairo's ARGB32 and
    // GDI+'s 32bppPARGB alike), rows top to bottom without padding; null when not loaded.
    const uint32_t* getPixels() const { return pixels.empty() ? nullptr : pixels.data(); }

private:
    ~CBitmap() = default;
    void decode(const unsigned char* data, size_t size);

    int resourceId = -1;
    int32_t references = 1;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
