// Text display drawing: the background, then the converter's text centred in the rectangle.
#include "gui/CParamDisplay.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>

#include "gui/CBitmap.h"

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style(style) {}

void CParamDisplay::setStringConvert(CParamDisplayConvert newConvert) {
    convert = newConvert;
    convertContext = nullptr;
    context = nullptr;
    setDirty();
}

void CParamDisplay::setStringConvert(CParamDisplayConvertContext newConvert, void* newContext) {
    convert = nullptr;
    convertContext = newConvert;
    context = newContext;
    setDirty();
}

void CParamDisplay::makeText(char* text) const {
    std::memset(text, 0, kTextSize);
    const float v = getValue();
    if (convertContext)
        convertContext(v, text, context);
    else if (convert)
        convert(v, text);
    else
        std::snprintf(text, kTextSize, "%2.2f", static_cast<double>(v));
    text[kTextSize - 1] = 0;
}

void CParamDisplay::draw(cairo_t* context) {
    cairo_rectangle(context, size.left, size.top, size.width(), size.height());
    cairo_clip(context);
    if (background && background->isLoaded()) {
        cairo_set_source_surface(context, background->getSurface(), size.left, size.top);
        cairo_paint(context);
    }
    char text[kTextSize];
    makeText(text);
    if (!text[0]) return;
    cairo_select_font_face(context, fontDesc.name ? fontDesc.name : "Arial",
                           (fontDesc.style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (fontDesc.style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, fontDesc.size);
    cairo_font_extents_t font;
    cairo_font_extents(context, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(context, text, &extents);
    const double x = size.left + (size.width() - extents.x_advance) / 2.0;
    const double y = size.top + (size.height() + font.ascent - font.descent) / 2.0;
    cairo_set_source_rgba(context, fontColor.red / 255.0, fontColor.green / 255.0, fontColor.blue / 255.0,
                          fontColor.alpha / 255.0);
    cairo_move_to(context, x, y);
    cairo_show_text(context, text);
}
