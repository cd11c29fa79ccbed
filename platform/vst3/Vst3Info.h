// What a VST3 plug-in over a VST 2.x plug-in is: its class id and names, what each of its
// parameters stands for in the VST 2.x plug-in, how it makes the VST 2.x plug-in and how it
// writes and reads a parameter's text.
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"
#include "platform/vst/VstParamTarget.h"
#include "platform/vst3/Vst3Abi.h"

struct Vst3ParamBinding
{
    vst3::ParamID id; // what hosts store automation under: never to change
    VstParamRole role;
    VstInt32 index = 0; // the VST 2.x parameter (Parameter, Choice)
    const char* title = "";
    const char* shortTitle = "";
    const VstChoices* choices = nullptr; // Choice only
};

struct Vst3PluginInfo
{
    vst3::Uid classId;
    const char* name;
    const char* vendor;
    const char* url;
    const char* email;
    const char* version;
    const char* subCategories; // "Instrument|Synth"
    const Vst3ParamBinding* params;
    std::int32_t paramCount;
    const char* eventBusName;
    const char* audioBusName;
    AEffect* (*create)(audioMasterCallback host);
    // A Parameter's value (0 to 1) as the instrument shows it, into UTF-8 text (size bytes).
    bool (*valueText)(AEffect* effect, VstInt32 index, double value, char* text, std::uint32_t size) = nullptr;
    // The inverse; false when the text names no value.
    bool (*textValue)(AEffect* effect, VstInt32 index, const char* text, double* value) = nullptr;
};
