// What a view may draw with: pictures, filled rectangles and centred text, on either platform.
#pragma once

#include <cstdint>

#include "gui/GuiTypes.h"

class CBitmap;

// The frame hands one to every view it redraws; everything drawn is clipped to the part of the
// window being redrawn. Views give logical coordinates; the context multiplies them by its scale
// (toPixel), the font size too. User-interface thread only.
class CDrawContext {
public:
    explicit CDrawContext(double scale) : scale(scale) {}
    virtual ~CDrawContext() = default;

    double getScale() const { return scale; }

    // Composes the picture (premultiplied alpha, drawn over what is there) with its top-left
    // corner at (x, y), showing only the part inside `clip`. A picture of the context's scale is
    // copied pixel for pixel; one of another scale is resampled to it. An unloaded picture draws
    // nothing.
    virtual void drawBitmap(const CBitmap& bitmap, const CRect& clip, int32_t x, int32_t y) = 0;
    // Fills the rectangle with the colour, replacing what is there.
    virtual void fillRect(const CRect& area, const CColor& color) = 0;
    // One line of text centred in the rectangle, horizontally by its advance and vertically by the
    // font's ascent and descent; nothing outside the rectangle.
    virtual void drawText(const char* text, const CRect& area, const CFontDesc& font, const CColor& color) = 0;

protected:
    const double scale;
};
