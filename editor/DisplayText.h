// The numbers the value and bound displays show: which display a pushed value reaches, the
// unit it is shown in, and the texts of the displays that do not show "%2.2f".
#pragma once

#include "platform/vst/VstAbi.h"

// The display a number pushed with an index reaches.
struct DisplayTarget
{
    enum Kind
    {
        none,
        value, // the value display of parameter `parameter`
        bound, // bound display `slot`: lower bounds 0 to 4, then upper bounds 5 to 9
    };
    Kind kind = none;
    VstInt32 parameter = -1;
    int slot = -1;
    // The pushed SI value times this is the number in the display's unit (GPa, mm², mm⁴,
    // percent of the string length; the rest as they come).
    double scale = 1.0;
};

// 0 to 8, 11, 12, 13 and 15 reach their value display; 302 to 331 a bound display; every
// other index (9, 10, 14 among them) none.
DisplayTarget displayTargetFor(VstInt32 index);

// The number a display stores: formed from the float value, rounded to single precision.
float shownNumber(float value, double scale);

// The text functions of the displays (text holds at least kParamDisplayTextSize bytes).
void sixDecimalsText(float value, char* text); // "%.6f"
void percentText(float value, char* text);     // truncated toward zero, then "%"
void integerText(float value, char* text);     // truncated toward zero
