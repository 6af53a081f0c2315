// The drawing context of the X11 frame: cairo over the frame's back buffer.
#pragma once

#include "gui/CDrawContext.h"

typedef struct _cairo cairo_t;

class CairoDrawContext : public CDrawContext {
public:
    // Draws with `context`, which the caller has clipped to the area being redrawn, at `scale`.
    CairoDrawContext(cairo_t* context, double scale) : CDrawContext(scale), cairo(context) {}

    void drawBitmap(const CBitmap& bitmap, const CRect& clip, int32_t x, int32_t y) override;
    void fillRect(const CRect& area, const CColor& color) override;
    void drawText(const char* text, const CRect& area, const CFontDesc& font, const CColor& color) override;

private:
    cairo_t* cairo;
};
