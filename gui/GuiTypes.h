// Plain value types of the toolkit: rectangles, points of the mouse, colours and font descriptions.
#pragma once

#include <cstdint>

// Window pixels, right and bottom exclusive.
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

// A pointer event in the window's coordinates.
struct CMouseEvent {
    int32_t x = 0;
    int32_t y = 0;
    bool control = false;  // Ctrl held
    bool shift = false;
};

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
