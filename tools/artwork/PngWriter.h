// Writes a cairo image surface as an 8-bit PNG of a chosen colour type (RGB or RGBA).
#pragma once

#include <cairo.h>

#include <string>

enum class PngColour { rgb, rgba };

// Un-premultiplies cairo's pixels and writes them with libpng, so the file's colour type is exactly
// the one asked for (cairo's own writer picks it from the surface). False on any failure.
bool writePng(cairo_surface_t* surface, PngColour colour, const std::string& path);
