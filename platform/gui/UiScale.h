// The scales the window is drawn at. The window lays itself out in logical pixels (the
// 400 x 300 of its layout) and draws through one of these scales, in percent: a logical
// coordinate c falls on pixel floor(c x scale / 100), so that neighbouring rectangles still
// meet without a gap at 150 %, and a pixel of the window belongs to the logical coordinate
// whose pixels hold it. The bitmaps and the small font are drawn for each of them.
#pragma once

#include "platform/gui/GuiTypes.h"

constexpr int kUiScales[] = {100, 150, 200};

// Floor division, also for the negative coordinates of a pointer dragged past the window.
constexpr CCoord floorDiv(long long a, long long b)
{
    const long long q = a / b;
    return static_cast<CCoord>((a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q);
}

constexpr CCoord toPixels(CCoord logical, int scalePercent)
{
    return floorDiv(static_cast<long long>(logical) * scalePercent, 100);
}
constexpr CRect toPixels(const CRect& r, int scalePercent)
{
    return {toPixels(r.left, scalePercent), toPixels(r.top, scalePercent), toPixels(r.right, scalePercent),
            toPixels(r.bottom, scalePercent)};
}
// The logical coordinate whose pixels hold this one: the largest c with toPixels(c) <= p.
constexpr CCoord toLogical(CCoord pixels, int scalePercent)
{
    return -floorDiv(-(static_cast<long long>(pixels) + 1) * 100, scalePercent) - 1;
}
constexpr CPoint toLogical(const CPoint& p, int scalePercent)
{
    return {toLogical(p.x, scalePercent), toLogical(p.y, scalePercent)};
}

// The drawn scale nearest to a factor (1.0 is 100 %; halfway between two, the smaller);
// 100 for a factor that is no scale (NaN, infinite, zero or negative).
int uiScaleForFactor(double factor);

// A factor written as a number ("2", "1.5"), in any locale; false for anything else.
bool parseScaleFactor(const char* text, double& factor);

// Where the scale comes from, first found first used: the host's message (VST 2.x
// effVendorSpecific, or the LV2 ui:scaleFactor option handed on as one), the system's
// (X11 Xft.dpi, the window's DPI on Windows), the user's TENSORA_UI_SCALE. A factor of 0
// means that source said nothing.
struct UiScaleSources
{
    double host = 0.0;
    double system = 0.0;
    const char* user = nullptr;
};
int chooseUiScale(const UiScaleSources& sources);

// The user's TENSORA_UI_SCALE, or null.
const char* userUiScale();
