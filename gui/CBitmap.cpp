// Pictures of a table: the platform's PNG decoder, then premultiplied alpha the same way everywhere.
#include "gui/CBitmap.h"

#include <cmath>

#include "gui/BitmapResources.h"
#include "gui/PngDecoder.h"

CBitmap::CBitmap(const CBitmapTable& table, int id, double wanted) : resourceId(id) { decode(table.find(id, wanted)); }

CBitmap::CBitmap(const unsigned char* data, size_t size, double drawnAt) { decode({data, size, drawnAt}); }

void CBitmap::forget() {
    if (--references <= 0) delete this;
}

// Premultiplied with the rounding of cairo's own PNG reader, so both platforms hold the very same
// pixels whichever library decoded them.
void CBitmap::decode(const BitmapResource& resource) {
    // A scale the toolkit does not draw at is not a picture's.
    if (!resource.data || resource.size == 0 || !(resource.scale >= 1.0 && resource.scale <= 4.0)) return;
    DecodedPicture picture;
    if (!decodePng(resource.data, resource.size, picture)) return;
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (count == 0 || picture.bgra.size() != count * 4) return;
    pixels.resize(count);
    const unsigned char* src = picture.bgra.data();
    for (size_t i = 0; i < count; ++i, src += 4) {
        const unsigned a = src[3];
        auto premultiply = [a](unsigned c) {
            unsigned t = c * a + 0x80;
            return ((t >> 8) + t) >> 8;
        };
        pixels[i] = (a << 24) | (premultiply(src[2]) << 16) | (premultiply(src[1]) << 8) | premultiply(src[0]);
    }
    pixelWidth = picture.width;
    pixelHeight = picture.height;
    scale = resource.scale;
    width = static_cast<int32_t>(std::lround(pixelWidth / scale));
    height = static_cast<int32_t>(std::lround(pixelHeight / scale));
}
