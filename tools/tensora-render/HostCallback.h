// The host side of the callback: what a plain offline host answers a plug-in.
#pragma once

#include "platform/vst/VstAbi.h"

struct HostSettings
{
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 512;
};

// The one set of answers the callback gives; set it before loading the plug-in, which may
// ask during its entry, before its record exists.
HostSettings& hostSettings();

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);
