// Every number a value or bound display can hold stays readable inside its 50 x 15 box, at
// every scale of the window, in the module's own small font: "%.2f" where it fits, a shorter
// form where not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/TextFormat.h"
#include "platform/gui/UiScale.h"

namespace {

TEST(DisplayFit, TwoDecimalsWhereTheyFitAShorterFormWhereNot)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {1140.0f, "1140.00"},  {11400.0f, "11400.00"}, {60.97f, "60.97"},     {0.0f, "0.00"},
        {0.0123f, "0.01"},     {729600.0f, "729600"},  {-729600.0f, "-729600"}, {11796480.0f, "1.18e7"},
        {0.005f, "5.00e-3"},   {1.71e-13f, "1.71e-13"}, {3.4e38f, "3.40e38"},   {inf, "inf"},
    };
    for (const auto& c : cases) {
        char text[kParamDisplayTextSize];
        ASSERT_TRUE(formatToFit(c.value, 50 - 2 * kParamDisplayMargin, text, sizeof text));
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// The ink of the text at the box's edges: cut text touches them.
bool inkAtTheEdges(const FrameBuffer& buffer, const CRect& box)
{
    for (CCoord y = box.top; y < box.bottom; ++y) {
        if ((buffer.row(y)[box.left] & 0xFFFFFFu) != 0 || (buffer.row(y)[box.right - 1] & 0xFFFFFFu) != 0) {
            return true;
        }
    }
    return false;
}

// The ten bounds of the first program halved and doubled as far as a float goes, as the
// bound displays show them (GPa, kg/m³, mm², mm⁴, N), and the values in between.
TEST(DisplayFit, EveryHalvingAndDoublingOfEveryBoundReadsInsideItsBox)
{
    const double bounds[] = {0.54, 54.0, 114.0, 11400.0, 0.0519, 5.19, 0.0171, 1.71, 6.097, 609.7};
    for (const int scale : kUiScales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        for (const double start : bounds) {
            for (int n = -160; n <= 160; ++n) {
                const float shown = static_cast<float>(std::ldexp(start, n));
                auto* display = new CParamDisplay({0, 0, 50, 15});
                display->setValue(shown);
                char text[kParamDisplayTextSize];
                display->getDisplayText(text);
                FrameBuffer buffer(toPixels(50, scale), toPixels(15, scale));
                CDrawContext context(buffer, scale);
                display->draw(&context);
                display->forget();
                EXPECT_FALSE(inkAtTheEdges(buffer, buffer.bounds())) << start << " * 2^" << n << ": " << text;
                EXPECT_LE(smallFontTextWidth(text), 50 - 2 * kParamDisplayMargin) << text;
                // The number is still there to read: it parses back to the value it shows, to
                // its two decimals or to a twentieth of it.
                if (std::isfinite(shown)) {
                    const double back = std::strtod(text, nullptr);
                    EXPECT_LE(std::fabs(back - shown), std::max(0.00501, 0.05 * std::fabs(shown))) << text;
                }
            }
        }
    }
}

} // namespace
