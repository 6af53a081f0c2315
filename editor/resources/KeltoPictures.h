// Kelto's pictures as the toolkit takes them: the table the editor hands to every bitmap it makes.
#pragma once

#include "gui/BitmapResources.h"

// Any thread; the table and its bytes are constant and live as long as the module.
const CBitmapTable& keltoPictures();
