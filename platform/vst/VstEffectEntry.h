// Makes a VST 2.x plug-in through its entry as a host loads one.
#pragma once

#include "platform/vst/VstAbi.h"

// Null when the entry gives none, throws, or gives a record without the plug-in magic.
inline AEffect* createVstEffect(AEffect* (*create)(audioMasterCallback), audioMasterCallback host)
{
    AEffect* effect = nullptr;
    try {
        effect = create(host);
    } catch (...) {
        effect = nullptr;
    }
    return effect != nullptr && effect->magic == kEffectMagic ? effect : nullptr;
}
