// The editor's thirteen pictures: their numbers, sizes, colour types and the code that draws each.
#pragma once

#include <cairo.h>

#include "tools/artwork/PngWriter.h"

struct PictureSpec {
    int id;
    int width;
    int height;
    PngColour colour;
    // Draws in the picture's own units (width x height), whatever the surface's scale; false when
    // it cannot draw the picture.
    bool (*draw)(cairo_t* cr, int width, int height);
};

inline constexpr int kKnobFrames = 55;
inline constexpr int kWaveFrames = 96;
inline constexpr int kWaveFrameWidth = 48;
inline constexpr int kWaveFrameHeight = 24;

bool drawBackground(cairo_t* cr, int width, int height);     // 128
bool drawLargeKnob(cairo_t* cr, int width, int height);      // 129
bool drawSmallKnob(cairo_t* cr, int width, int height);      // 130
bool drawYellowToggle(cairo_t* cr, int width, int height);   // 131
bool drawWaveStrip(cairo_t* cr, int width, int height);      // 132
bool drawSliderHandle(cairo_t* cr, int width, int height);   // 133
bool drawSliderGroove(cairo_t* cr, int width, int height);   // 134
bool drawDisplayFace(cairo_t* cr, int width, int height);    // 135, 136
bool drawAbout(cairo_t* cr, int width, int height);          // 137
bool drawNothing(cairo_t* cr, int width, int height);        // 138
bool drawRedToggle(cairo_t* cr, int width, int height);      // 139
bool drawRangeSelector(cairo_t* cr, int width, int height);  // 140

inline constexpr PictureSpec kPictures[] = {
    {128, 552, 372, PngColour::rgba, drawBackground},
    {129, 66 * kKnobFrames, 66, PngColour::rgba, drawLargeKnob},
    {130, 48 * kKnobFrames, 48, PngColour::rgba, drawSmallKnob},
    {131, 24, 48, PngColour::rgb, drawYellowToggle},
    {132, kWaveFrameWidth, kWaveFrameHeight * kWaveFrames, PngColour::rgb, drawWaveStrip},
    {133, 24, 24, PngColour::rgba, drawSliderHandle},
    {134, 120, 24, PngColour::rgb, drawSliderGroove},
    {135, 48, 12, PngColour::rgba, drawDisplayFace},
    {136, 60, 12, PngColour::rgba, drawDisplayFace},
    {137, 240, 120, PngColour::rgba, drawAbout},
    {138, 48, 24, PngColour::rgba, drawNothing},
    {139, 24, 48, PngColour::rgb, drawRedToggle},
    {140, 48, 24, PngColour::rgba, drawRangeSelector},
};

// The resolutions every picture is drawn at, and the file-name suffix of each set.
struct PictureSet {
    double scale;
    const char* suffix;
};
inline constexpr PictureSet kPictureSets[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}};

// The maker's emblem, shared by the background and the about picture: a ring with a shifted wave.
void drawMakerEmblem(cairo_t* cr, double cx, double cy, double radius);
