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
    kTensoraPortOutLeft = 17,
    kTensoraPortOutRight = 18,
    kTensoraPortFirstBound = 19, // the ten range bounds, in the bound slots' order
    kTensoraPortCount = 29,
};

// The most halvings or doublings of a bound the ports carry: a range 2^32 times wider or
// narrower than the program's.
constexpr VstInt32 kTensoraBoundStepLimit = 32;

extern const Lv2PortBinding kTensoraPorts[kTensoraPortCount];
