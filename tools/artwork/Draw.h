// Shared drawing helpers of the artwork program: colours, fonts, text placement and shapes.
#pragma once

#include <cairo.h>

#include <cstdint>

struct Rgb {
    double r, g, b;
};

// One palette for every picture, so the pieces placed over the background match it.
namespace palette {
inline constexpr Rgb panel{0.168, 0.176, 0.192};
inline constexpr Rgb panelDark{0.110, 0.114, 0.125};
inline constexpr Rgb well{0.090, 0.094, 0.102};
inline constexpr Rgb caption{0.850, 0.862, 0.878};
inline constexpr Rgb engraving{0.078, 0.082, 0.090};
inline constexpr Rgb engravingLight{0.262, 0.270, 0.290};
inline constexpr Rgb yellow{0.988, 0.800, 0.196};
inline constexpr Rgb yellowDim{0.400, 0.318, 0.078};
inline constexpr Rgb red{1.000, 0.255, 0.196};
inline constexpr Rgb redDim{0.380, 0.102, 0.086};
inline constexpr Rgb screen{0.063, 0.067, 0.071};
inline constexpr Rgb screenGrid{0.125, 0.133, 0.141};
inline constexpr Rgb trace{1.000, 0.835, 0.290};
}  // namespace palette

enum class Align { left, centre, right };

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Liberation Sans (metric twin of the toolkit's display font), grey antialiasing, no hinting:
// the same pixels on every machine with the same fonts.
void selectFont(cairo_t* cr, double size, bool bold);

// Draws one line of text; `y` is the vertical centre of its capital letters.
void drawText(cairo_t* cr, const char* text, double x, double y, Align align);

double textWidth(cairo_t* cr, const char* text);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// A small deterministic generator for textures (the pictures must come out the same every run).
struct TextureNoise {
    uint32_t state;
    explicit TextureNoise(uint32_t seed) : state(seed) {}
    // Uniform in [-1, 1).
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};
