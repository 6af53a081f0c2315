// PNG decoding with libpng's simplified reader into a cairo image surface.
#include "gui/CBitmap.h"

#include <cairo.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "gui/BitmapResources.h"

CBitmap::CBitmap(int id) : resourceId(id) {
    BitmapResource resource = findBitmapResource(id);
    if (resource.data && resource.size > 0) decode(resource.data, resource.size);
}

CBitmap::CBitmap(const unsigned char* data, size_t size) {
    if (data && size > 0) decode(data, size);
}

CBitmap::~CBitmap() {
    if (surface) cairo_surface_destroy(surface);
}

void CBitmap::forget() {
    if (--references <= 0) delete this;
}

// Straight-alpha BGRA from libpng, premultiplied the way cairo's own PNG reader rounds.
void CBitmap::decode(const unsigned char* data, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return;
    image.format = PNG_FORMAT_BGRA;
    // Pictures are small; anything beyond this is a damaged header, not a picture of ours.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return;
    }
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return;
    }
    const int w = static_cast<int>(image.width);
    const int h = static_cast<int>(image.height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    cairo_surface_flush(s);
    unsigned char* out = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = pixels.data() + static_cast<size_t>(y) * w * 4;
        uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x, src += 4) {
            const unsigned a = src[3];
            auto premultiply = [a](unsigned c) {
                unsigned t = c * a + 0x80;
                return ((t >> 8) + t) >> 8;
            };
            dst[x] = (a << 24) | (premultiply(src[2]) << 16) | (premultiply(src[1]) << 8) | premultiply(src[0]);
        }
    }
    cairo_surface_mark_dirty(s);
    surface = s;
    width = w;
    height = h;
}
