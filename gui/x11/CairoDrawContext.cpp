// Pictures, rectangles and text with cairo; the toy font API picks faces through fontconfig.
#include "gui/x11/CairoDrawContext.h"

#include <cairo.h>

#include "gui/CBitmap.h"

// Draws pictures, filled rectangles and centred text on a borrowed cairo context. Each method
// converts its logical rectangle to device pixels and brackets its changes in cairo_save and
// cairo_restore, so clip, operator and source never leak into the next call. The clips set here
// only narrow the one already on the context.
void CairoDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& logicalClip, int32_t x, int32_t y) {
    if (!bitmap.isLoaded()) return;
    const CRect clip = toPixels(logicalClip, scale);
    // The bitmap's pixels are borrowed for this one paint; cairo copies nothing.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.getPixels())), CAIRO_FORMAT_ARGB32,
        bitmap.getPixelWidth(), bitmap.getPixelHeight(), bitmap.getPixelWidth() * 4);
    if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cairo);
        cairo_rectangle(cairo, clip.left, clip.top, clip.width(), clip.height());
        cairo_clip(cairo);
        // Moved before scaling, so the position stays in device pixels and only the picture is
        // resampled: at scale 2 a picture of scale 1 gets resample 2, and 10 of its pixels cover
        // 20.
        cairo_translate(cairo, toPixel(x, scale), toPixel(y, scale));
        const double resample = scale / bitmap.getScale();
        // A picture of another scale (one the module lacks) is resampled with a good filter.
        if (resample != 1.0) cairo_scale(cairo, resample, resample);
        cairo_set_source_surface(cairo, source, 0, 0);
        // The filter belongs to the pattern that cairo_set_source_surface has just made, so it
        // can't be set earlier.
        if (resample != 1.0) cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
        cairo_paint(cairo);
        cairo_restore(cairo);
    }
    cairo_surface_destroy(source);
}

void CairoDrawContext::fillRect(const CRect& logicalArea, const CColor& color) {
    const CRect area = toPixels(logicalArea, scale);
    cairo_save(cairo);
    // Replaces the pixels instead of blending with them, even for a translucent colour.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void CairoDrawContext::drawText(const char* text, const CRect& logicalArea, const CFontDesc& font, const CColor& color) {
    if (!text || !text[0]) return;
    const CRect area = toPixels(logicalArea, scale);
    cairo_save(cairo);
    cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
    cairo_clip(cairo);
    cairo_select_font_face(cairo, font.name ? font.name : "Arial",
                           (font.style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (font.style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, font.size * scale);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cairo, &fontExtents);
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, text, &extents);
    // Centres by the advance: left 10, width 100 and advance 40 give 40. Wider text is cut at both
    // sides.
    const double x = area.left + (area.width() - extents.x_advance) / 2.0;
    // The baseline that centres the font's line height, whatever the letters: top 0, height 20,
    // ascent 12 and descent 4 give 14, so the line spans 2 to 18.
    const double y = area.top + (area.height() + fontExtents.ascent - fontExtents.descent) / 2.0;
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    cairo_move_to(cairo, x, y);
    cairo_show_text(cairo, text);
    cairo_restore(cairo);
}
