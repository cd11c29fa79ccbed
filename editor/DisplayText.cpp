#include "editor/DisplayText.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/gui/CParamDisplay.h"
#include "platform/gui/TextFormat.h"

namespace {

// Scales of the five ranged quantities in the bound order.
constexpr double kBoundScale[5] = {1e-9, 1.0, 1e6, 1e12, 1.0};

// Toward zero, as the displays count; a value no int holds (never pushed, but not undefined
// either) stops at the nearest end, and NaN shows as 0.
int truncatedInt(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<float>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

} // namespace

DisplayTarget displayTargetFor(VstInt32 index)
{
    DisplayTarget target;
    switch (index) {
    case 0:
        target.scale = 1e-9;
        break;
    case 1:
        target.scale = 1e12;
        break;
    case 2:
        target.scale = 1e6;
        break;
    case 7:
    case 8:
        target.scale = 100.0;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
    case 13:
    case 15:
        break;
    default:
        if (index >= 302 && index <= 331) {
            int column;
            int row;
            if (index <= 321) { // a bound a step button has just moved
                const int offset = index - 302;
                row = offset / 10;
                column = (offset % 10) / 2;
            } else { // a bound that is only shown
                const int offset = index - 322;
                row = offset % 2;
                column = offset / 2;
            }
            target.kind = DisplayTarget::bound;
            target.slot = row * 5 + column;
            target.scale = kBoundScale[column];
        }
        return target;
    }
    target.kind = DisplayTarget::value;
    target.parameter = index;
    return target;
}

float shownNumber(float value, double scale)
{
    return static_cast<float>(static_cast<double>(value) * scale);
}

void sixDecimalsText(float value, char* text)
{
    // "%.6f" as the C locale writes it, whatever locale the host has set.
    formatFixed(static_cast<double>(value), 6, text, kParamDisplayTextSize);
}

void percentText(float value, char* text)
{
    std::snprintf(text, kParamDisplayTextSize, "%d%%", truncatedInt(value));
}

void integerText(float value, char* text)
{
    std::snprintf(text, kParamDisplayTextSize, "%d", truncatedInt(value));
}
