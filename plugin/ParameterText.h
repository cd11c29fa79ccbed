// The texts of Tensora's parameters for the formats that show them (CLAP, VST3): a value as
// the window shows it, with its unit, and back, both from the parameter table and the control
// side's own changes.
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"

// value (0 to 1) of parameter index, as the instrument behind effect would show it after
// taking it: "5.40 GPa", "33%", "30 modes", "-0.0 dB". False for an index with no text.
bool tensoraValueText(AEffect* effect, VstInt32 index, double value, char* text, std::uint32_t size);
// The value (0 to 1) that shows as the number the text starts with, in the parameter's unit
// (the volume in dB); false when the text starts with no number.
bool tensoraTextValue(AEffect* effect, VstInt32 index, const char* text, double* value);
