// Finds a picture compiled into the module by its number (128-140) and the scale it is drawn for.
#include "gui/BitmapResources.h"

#include <cmath>

#include "editor/resources/EmbeddedPictures.h"

BitmapResource findBitmapResource(int id) { return findBitmapResource(id, 1.0); }

// User-interface thread (the editor loads its pictures when it is built and when its window opens);
// it only reads constant data, so any thread may call it. Of equally near scales the denser wins.
BitmapResource findBitmapResource(int id, double scale) {
    const EmbeddedPicture* best = nullptr;
    for (size_t i = 0; i < kEmbeddedPictureCount; ++i) {
        const EmbeddedPicture& picture = kEmbeddedPictures[i];
        if (picture.id != id) continue;
        if (!best || std::fabs(picture.scale - scale) < std::fabs(best->scale - scale) ||
            (std::fabs(picture.scale - scale) == std::fabs(best->scale - scale) && picture.scale > best->scale))
            best = &picture;
    }
    if (!best) return {nullptr, 0, 1.0};
    return {best->data, best->size, best->scale};
}
