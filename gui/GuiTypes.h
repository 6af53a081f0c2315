// Plain value types of the toolkit: rectangles, points of the mouse, colours, font descriptions and
// the mapping of the logical layout onto the window's pixels at a scale.
#pragma once

#include <cmath>
#include <cstdint>

// Logical pixels of the layout (window pixels at scale 1), right and bottom exclusive.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool pointInside(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool intersects(const CRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The smallest rectangle that holds both; an empty one adds nothing.
    constexpr CRect united(const CRect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        return {left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                bottom > o.bottom ? bottom : o.bottom};
    }
    constexpr CRect clipped(const CRect& o) const {
        CRect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                bottom < o.bottom ? bottom : o.bottom};
        return r.isEmpty() ? CRect{} : r;
    }
    constexpr bool operator==(const CRect&) const = default;
};

// A pointer event. The platform window reports window pixels; the frame passes it on to the views in
// logical units (pixels divided by the scale), so a view's hit area and drag travel are the same at
// every scale.
struct CMouseEvent {
    double x = 0;
    double y = 0;
    bool control = false;  // Ctrl held
    bool shift = false;
    bool secondary = false;  // the right button: the frame's background menu, never a control's
};

// The scales the toolkit draws at: pictures exist for each, and a frame takes one of them.
inline constexpr double kScales[] = {1.0, 1.5, 2.0};

// Whether `scale` is exactly one of kScales (NaN is not).
inline constexpr bool isToolkitScale(double scale) {
    for (double known : kScales)
        if (scale == known) return true;
    return false;
}

// The window pixel where a logical coordinate lies: rounded half up, so that a distance that is a
// whole number of pixels at the scale stays that whole number wherever it lies.
inline int32_t toPixel(double logical, double scale) {
    return static_cast<int32_t>(std::floor(logical * scale + 0.5));
}
inline CRect toPixels(const CRect& r, double scale) {
    return {toPixel(r.left, scale), toPixel(r.top, scale), toPixel(r.right, scale), toPixel(r.bottom, scale)};
}

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
};

enum CFontStyle : int32_t { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2 };

// A font by family name and pixel size; fontconfig picks a metric-compatible face when the family
// itself is not installed (Liberation Sans for Arial).
struct CFontDesc {
    const char* name = "Arial";
    double size = 11.0;
    int32_t style = kNormalFace;
};
