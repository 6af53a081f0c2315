// Drawing of a vertical frame strip.
#include "gui/CMovieBitmap.h"

#include <cairo.h>

#include "gui/CBitmap.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t frameCount,
                           int32_t frameHeight, CBitmap* strip)
    : CControl(size, listener, tag, strip), frameCount(frameCount), frameHeight(frameHeight) {}

void CMovieBitmap::draw(cairo_t* context) {
    if (!background || !background->isLoaded() || frameCount <= 0) return;
    cairo_rectangle(context, size.left, size.top, size.width(), frameHeight);
    cairo_clip(context);
    cairo_set_source_surface(context, background->getSurface(), size.left, size.top - currentFrame() * frameHeight);
    cairo_paint(context);
}
