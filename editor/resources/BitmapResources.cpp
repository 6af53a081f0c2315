// Finds a picture compiled into the module by its number (128-140).
#include "gui/BitmapResources.h"

#include "editor/resources/EmbeddedPictures.h"

// User-interface thread (the editor loads its pictures when it is built and when its window opens);
// it only reads constant data, so any thread may call it.
BitmapResource findBitmapResource(int id) {
    for (size_t i = 0; i < kEmbeddedPictureCount; ++i) {
        if (kEmbeddedPictures[i].id == id) return {kEmbeddedPictures[i].data, kEmbeddedPictures[i].size};
    }
    return {nullptr, 0};
}
