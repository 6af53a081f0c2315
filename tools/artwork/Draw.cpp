// Shared drawing helpers of the artwork program: colours, fonts, text placement and shapes.
#include "tools/artwork/Draw.h"

#include <cmath>

// Puts colours, text and rounded outlines onto a cairo context, which carries the source, font and
// path from one call to the next. Text needs selectFont first, since measuring and drawing both
// read the context's font, and setColour for its ink. roundedRect only leaves a path, which the
// caller fills or strokes.
void setColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void selectFont(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double textWidth(cairo_t* cr, const char* text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    return e.x_advance;
}

void drawText(cairo_t* cr, const char* text, double x, double y, Align align) {
    cairo_text_extents_t capital;
    cairo_text_extents(cr, "H", &capital);
    const double width = textWidth(cr, text);
    double left = x;
    if (align == Align::centre) left = x - width / 2.0;
    if (align == Align::right) left = x - width;
    // cairo places text by its baseline, and y_bearing is negative for a capital: with y 12 and a
    // bearing of -8 the baseline lands at 16, so the H spans 8 to 16.
    cairo_move_to(cr, left, y - capital.y_bearing / 2.0);
    cairo_show_text(cr, text);
    cairo_new_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Capped at half the shorter side so that neighbouring corners cannot overlap: a 20 x 10 box
    // with radius 8 gets 5.
    const double r = std::fmin(radius, std::fmin(w, h) / 2.0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}
