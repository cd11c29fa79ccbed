#include "editor/DisplayText.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "control/ParameterTable.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/TextFormat.h"

namespace {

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
    // 302 to 321 carry a bound a step button has just moved, 322 to 331 one that is only
    // shown: both reach the bound's display, in the unit of the parameter it bounds.
    if (const std::int32_t slot = boundSlotOfCommand(index); slot >= 0) {
        target.kind = DisplayTarget::bound;
        target.slot = slot;
        target.scale = kParameters[parameterOfBound(slot % kNumBounds)].shownScale;
        return target;
    }
    const ParameterInfo* info = parameterInfo(index);
    if (info == nullptr || info->format == DisplayFormat::none) {
        return target;
    }
    target.kind = DisplayTarget::value;
    target.parameter = index;
    target.scale = info->shownScale;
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
