// The drawing context of the Windows frame: GDI+ over the frame's back buffer.
#pragma once

#include "gui/CDrawContext.h"

#include <memory>
#include <string>

namespace Gdiplus {
class FontFamily;
class Graphics;
}  // namespace Gdiplus

class GdiplusDrawContext : public CDrawContext {
public:
    // Draws with `graphics`, which the caller has clipped to the area being redrawn, at `scale`.
    GdiplusDrawContext(Gdiplus::Graphics& graphics, double scale);
    ~GdiplusDrawContext() override;

    void drawBitmap(const CBitmap& bitmap, const CRect& clip, int32_t x, int32_t y) override;
    void fillRect(const CRect& area, const CColor& color) override;
    void drawText(const char* text, const CRect& area, const CFontDesc& font, const CColor& color) override;

private:
    // The face found for the last font name: a redraw prints every display in the same font.
    const Gdiplus::FontFamily* familyFor(const char* name);

    Gdiplus::Graphics& graphics;
    std::string familyName;
    std::unique_ptr<Gdiplus::FontFamily> family;
};
