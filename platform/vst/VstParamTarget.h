// What a front end's parameter stands for in a VST 2.x plug-in, and its plain value read from
// and written to the plug-in through its AEffect record. The formats differ in how they scale
// and name a parameter; what it does in the plug-in is the same for all of them.
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"

enum class VstParamRole : std::uint8_t
{
    Parameter, // the parameter's normalised value, 0 to 1, passed on as it is
    Choice,    // 0 .. count-1: a parameter that steps through its choices on a trigger value
    Program,   // 0 .. numPrograms-1: the current program
};

// A parameter that acts only on its trigger value, which moves it to the next choice (the
// last wraps to the first). getParameter reports reported[c] while choice c is current.
struct VstChoices
{
    float triggerValue;
    std::int32_t count;
    const float* reported;
    const char* const* names;
};

// Nearest whole number, limited to 0 .. count - 1; NaN gives -1.
std::int32_t nearestStep(double value, std::int32_t count);

// The plain value the plug-in holds: the parameter's value, the choice's index (0 when the
// plug-in reports none of them), the program.
double vstPlainValue(AEffect* effect, VstParamRole role, VstInt32 index, const VstChoices* choices);

// Sets the plain value (NaN changes nothing); true when it switched the program, which moves
// every other value.
bool vstApplyPlain(AEffect* effect, VstParamRole role, VstInt32 index, const VstChoices* choices, double value);
