// The LFO wave strip: 96 frames of 48 x 24, one below the other. Frames 0-63 show the waveforms of
// the two wave banks, frames 64-95 the names of the 32 note patterns.
#include <cstdio>

#include "tools/artwork/Draw.h"
#include "tools/artwork/Pictures.h"

namespace {

struct PatternGroup {
    const char* name;
    int count;
};

// The note patterns in frame order, as their captions read.
constexpr PatternGroup kPatternGroups[] = {
    {"OCTAVE", 16}, {"FIFTHS", 4}, {"MAJOR", 4}, {"MINOR", 4}, {"PEDAL", 4},
};

void drawScreen(cairo_t* cr, double top) {
    cairo_rectangle(cr, 0, top, kWaveFrameWidth, kWaveFrameHeight);
    setColour(cr, palette::screen);
    cairo_fill(cr);
    // Faint graticule: the middle line and the quarter marks.
    cairo_set_line_width(cr, 1.0);
    setColour(cr, palette::screenGrid);
    cairo_move_to(cr, 0, top + kWaveFrameHeight / 2.0 + 0.5);
    cairo_line_to(cr, kWaveFrameWidth, top + kWaveFrameHeight / 2.0 + 0.5);
    for (int i = 1; i < 4; ++i) {
        const double x = kWaveFrameWidth * i / 4.0 + 0.5;
        cairo_move_to(cr, x, top + 1);
        cairo_line_to(cr, x, top + kWaveFrameHeight - 1);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, 0.5, top + 0.5, kWaveFrameWidth - 1, kWaveFrameHeight - 1);
    setColour(cr, {0.20, 0.21, 0.22});
    cairo_stroke(cr);
}

void drawPatternCaption(cairo_t* cr, double top, const char* name, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    setColour(cr, palette::trace);
    selectFont(cr, 8.0, true);
    drawText(cr, name, kWaveFrameWidth / 2.0, top + 7.5, Align::centre);
    selectFont(cr, 8.5, true);
    drawText(cr, digits, kWaveFrameWidth / 2.0, top + 16.5, Align::centre);
}

}  // namespace

void drawWaveStrip(cairo_t* cr, int, int) {
    int frame = 0;
    for (; frame < 64; ++frame) drawScreen(cr, frame * kWaveFrameHeight);
    for (const PatternGroup& group : kPatternGroups) {
        for (int n = 1; n <= group.count; ++n, ++frame) {
            drawScreen(cr, frame * kWaveFrameHeight);
            drawPatternCaption(cr, frame * kWaveFrameHeight, group.name, n);
        }
    }
}
