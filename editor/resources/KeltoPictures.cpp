// Kelto's picture table for the toolkit: the pictures compiled into the module (128-140, three densities).
#include "editor/resources/KeltoPictures.h"

#include "editor/resources/EmbeddedPictures.h"

const CBitmapTable& keltoPictures() {
    static const CBitmapTable table(kEmbeddedPictures, kEmbeddedPictureCount);
    return table;
}
