// Pictures, rectangles and text with GDI+: pixel copies at the picture's own scale, and text by the font's family name.
#include "gui/win32/GdiplusDrawContext.h"

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CBitmap.h"

namespace {

// Turns logical coordinates into window pixels at the context's scale and draws there through a
// GDI+ Graphics it only borrows. Pictures take one of two paths: a plain copy when their own scale
// equals the context's, a filtered resample otherwise. Text goes from UTF-8 to UTF-16, then to a
// font family that is looked up once and kept until another name is asked for. Whatever a call
// changes on the shared Graphics (clip, interpolation, compositing, text hint) is put back before
// it returns, so the calls do not affect one another.
Gdiplus::Color toGdiplus(const CColor& color) { return Gdiplus::Color(color.alpha, color.red, color.green, color.blue); }

// Texts are ASCII or UTF-8; GDI+ wants UTF-16.
std::wstring wide(const char* text) {
    // The -1 makes the count include the terminator: "Gain" gives 5, and the result is cut back to
    // 4 below.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // 0 is a failed conversion, 1 an empty text; both come out as an empty string.
    if (length <= 1) return {};
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(static_cast<size_t>(length) - 1);
    return result;
}

// The family asked for, else the first installed of faces with Arial's metrics and common sans
// faces (Liberation Sans where wine or a trimmed system has no Arial); null when none is.
std::unique_ptr<Gdiplus::FontFamily> findFamily(const char* name) {
    const std::wstring asked = wide(name ? name : "");
    const wchar_t* const fallbacks[] = {L"Arial", L"Liberation Sans", L"Microsoft Sans Serif", L"Tahoma",
                                        L"DejaVu Sans"};
    std::vector<std::wstring> candidates;
    if (!asked.empty()) candidates.push_back(asked);
    for (const wchar_t* fallback : fallbacks) candidates.emplace_back(fallback);
    for (const std::wstring& candidate : candidates) {
        auto family = std::make_unique<Gdiplus::FontFamily>(candidate.c_str());
        // A FontFamily made from a name that is not installed is still an object; its status tells
        // whether it can be used.
        if (family->GetLastStatus() == Gdiplus::Ok && family->IsAvailable()) return family;
    }
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    // GDI+ owns the generic family it hands out, so the caller gets a clone it may delete.
    if (generic && generic->IsAvailable()) return std::unique_ptr<Gdiplus::FontFamily>(generic->Clone());
    return nullptr;
}

}  // namespace

GdiplusDrawContext::GdiplusDrawContext(Gdiplus::Graphics& target, double scale) : CDrawContext(scale), graphics(target) {}

GdiplusDrawContext::~GdiplusDrawContext() = default;

// The pointer stays valid until a call with another name replaces the family. A search that found
// nothing is not remembered, so the next text searches again.
const Gdiplus::FontFamily* GdiplusDrawContext::familyFor(const char* name) {
    const std::string asked = name ? name : "";
    if (!family || asked != familyName) {
        family = findFamily(asked.c_str());
        familyName = asked;
    }
    return family.get();
}

void GdiplusDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& logicalClip, int32_t logicalX,
                                    int32_t logicalY) {
    if (!bitmap.isLoaded()) return;
    const CRect clip = toPixels(logicalClip, scale);
    const int32_t x = toPixel(logicalX, scale);
    const int32_t y = toPixel(logicalY, scale);
    // Borrows the bitmap's pixels for this one draw; GDI+ copies nothing.
    Gdiplus::Bitmap source(bitmap.getPixelWidth(), bitmap.getPixelHeight(), bitmap.getPixelWidth() * 4,
                           PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(const_cast<uint32_t*>(bitmap.getPixels())));
    if (source.GetLastStatus() != Gdiplus::Ok) return;
    // A picture made for 1.5 in a context at 1.5 gives exactly 1; one made for 1 in a context at 2
    // gives 2 and is resampled.
    const double resample = scale / bitmap.getScale();
    if (resample == 1.0) {
        // Only the part of the picture inside the clip is drawn, pixel for pixel.
        const CRect shown = CRect{x, y, x + bitmap.getPixelWidth(), y + bitmap.getPixelHeight()}.clipped(clip);
        if (shown.isEmpty()) return;
        // The source offset is how far the clip cuts into the picture: one placed at pixel 10 with
        // a clip starting at 30 is read from its column 20.
        graphics.DrawImage(&source, Gdiplus::Rect(shown.left, shown.top, shown.width(), shown.height()), shown.left - x,
                           shown.top - y, shown.width(), shown.height(), Gdiplus::UnitPixel);
        return;
    }
    // A picture of another scale (one the module lacks) is resampled with a good filter.
    const Gdiplus::GraphicsState state = graphics.Save();
    // The whole picture is handed over here, so the clip has to be set on the Graphics; cutting
    // the source instead would change what the filter sees at the cut edges.
    graphics.IntersectClip(Gdiplus::Rect(clip.left, clip.top, clip.width(), clip.height()));
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    // The target size comes from the picture's logical size, the source size from its real pixels;
    // GDI+ stretches one onto the other.
    graphics.DrawImage(&source, Gdiplus::Rect(x, y, toPixel(bitmap.getWidth(), scale), toPixel(bitmap.getHeight(), scale)),
                       0, 0, bitmap.getPixelWidth(), bitmap.getPixelHeight(), Gdiplus::UnitPixel);
    graphics.Restore(state);
}

void GdiplusDrawContext::fillRect(const CRect& logicalArea, const CColor& color) {
    const CRect area = toPixels(logicalArea, scale);
    if (area.isEmpty()) return;
    const Gdiplus::CompositingMode previous = graphics.GetCompositingMode();
    // Source copy writes the colour and its alpha over what is there instead of blending, so a
    // translucent colour replaces the pixels beneath.
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::SolidBrush brush(toGdiplus(color));
    graphics.FillRectangle(&brush, area.left, area.top, area.width(), area.height());
    graphics.SetCompositingMode(previous);
}

void GdiplusDrawContext::drawText(const char* text, const CRect& logicalArea, const CFontDesc& font,
                                  const CColor& color) {
    const CRect area = toPixels(logicalArea, scale);
    if (!text || !text[0] || area.isEmpty()) return;
    const std::wstring shown = wide(text);
    if (shown.empty()) return;
    const Gdiplus::FontFamily* faceFamily = familyFor(font.name);
    if (!faceFamily) return;
    INT style = Gdiplus::FontStyleRegular;
    if (font.style & kBoldFace) style |= Gdiplus::FontStyleBold;
    if (font.style & kItalicFace) style |= Gdiplus::FontStyleItalic;
    // The size is in pixels, not points, and grows with the scale: 11 at scale 1.5 gives 16.5.
    Gdiplus::Font face(faceFamily, static_cast<Gdiplus::REAL>(font.size * scale), style, Gdiplus::UnitPixel);
    if (face.GetLastStatus() != Gdiplus::Ok) return;
    // One line, centred both ways. The format itself does not clip; the clip set on the Graphics
    // below cuts what sticks out of the area.
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(toGdiplus(color));
    const Gdiplus::GraphicsState state = graphics.Save();
    graphics.IntersectClip(Gdiplus::Rect(area.left, area.top, area.width(), area.height()));
    // Grey antialiasing, with no coloured ClearType fringes.
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(area.left), static_cast<Gdiplus::REAL>(area.top),
                             static_cast<Gdiplus::REAL>(area.width()), static_cast<Gdiplus::REAL>(area.height()));
    graphics.DrawString(shown.c_str(), static_cast<INT>(shown.size()), &face, box, &format, &brush);
    // Brings back the text hint together with the clip.
    graphics.Restore(state);
}
