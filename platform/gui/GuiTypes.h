// The toolkit's small value types: points, rectangles, colours, mouse buttons and the
// fonts. Coordinates are whole pixels from the top-left corner of the frame.
#pragma once

#include <cstdint>

using CCoord = int;

struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : x(x), y(y) {}
    constexpr bool operator==(const CPoint&) const = default;
};

// (left, top)-(right, bottom): right and bottom lie just outside, so width = right - left.
struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    constexpr bool operator==(const CRect&) const = default;

    constexpr CCoord width() const { return right - left; }
    constexpr CCoord height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr CRect offset(CCoord dx, CCoord dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // The common part; empty when they do not meet.
    constexpr CRect intersect(const CRect& o) const
    {
        CRect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                bottom < o.bottom ? bottom : o.bottom};
        return r.isEmpty() ? CRect{} : r;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr CRect unite(const CRect& o) const
    {
        if (o.isEmpty()) {
            return *this;
        }
        if (isEmpty()) {
            return o;
        }
        return {left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                bottom > o.bottom ? bottom : o.bottom};
    }
};

struct CColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    constexpr bool operator==(const CColor&) const = default;
};

inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};

// Mouse buttons and modifier keys held during an event.
enum CButton : std::uint32_t
{
    kLButton = 1u << 0,
    kMButton = 1u << 1,
    kRButton = 1u << 2,
    kShift = 1u << 3,
    kControl = 1u << 4,
    kAlt = 1u << 5,
};
using CButtonState = std::uint32_t;

// What a view did with a mouse event.
enum CMouseEventResult
{
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
};

// The toolkit's fonts; only kNormalFontSmall ("Arial" 11, Liberation Sans here) has glyphs,
// the others draw with it as well.
enum CFont
{
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,
    kNormalFontSmall,
    kNormalFontVerySmall,
    kSymbolFont,
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};
