// Tensora's LV2 plug-in: its URI and what each of its ports stands for, shared by the DSP
// (TensoraLv2.cpp) and the user interface (TensoraLv2Ui.cpp).
#pragma once

#include <cstdint>

#include "platform/lv2/Lv2Ports.h"

// Never to change once released: hosts store sessions and presets under it.
constexpr const char* kTensoraUri = "urn:veldrake:tensora";

enum TensoraLv2Port : std::uint32_t
{
    kTensoraPortProgram = 9,
    kTensoraPortExcitationType = 10,
    kTensoraPortMidiIn = 16,
    kTensoraPortFirstBound = 19, // the ten range bounds, in getRangeBound's slot order
    kTensoraPortCount = 29,
};

extern const Lv2PortBinding kTensoraPorts[kTensoraPortCount];

// A bound of the instrument behind effect (getRangeBound): by it a refused range step shows.
double readTensoraBound(AEffect* effect, VstInt32 slot);
