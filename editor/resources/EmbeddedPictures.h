// The table of pictures compiled into the module: number, scale, PNG bytes and their count.
#pragma once

#include <cstddef>

#include "gui/BitmapResources.h"

// Defined by the source that the build generates from the PNG files.
extern const BitmapEntry kEmbeddedPictures[];
extern const size_t kEmbeddedPictureCount;
