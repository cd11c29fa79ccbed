// What a VST3 plug-in over a VST 2.x plug-in is: its class id and names, what each of its
// parameters stands for in the VST 2.x plug-in, how it makes the VST 2.x plug-in and how it
// writes and reads a parameter's text.
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"
#include "platform/vst3/Vst3Abi.h"

enum class Vst3ParamRole : std::uint8_t
{
    Parameter, // the parameter's normalised value, passed on as it is
    Choice,    // count choices, reached by pressing a trigger (see Vst3Choices)
    Program,   // the current program; the program list's parameter
};

// A parameter that acts only on its trigger value, which moves it to the next choice (the
// last wraps to the first). getParameter reports reported[c] while choice c is current.
struct Vst3Choices
{
    float triggerValue;
    std::int32_t count;
    const float* reported;
    const char* const* names;
};

struct Vst3ParamBinding
{
    vst3::ParamID id; // what hosts store automation under: never to change
    Vst3ParamRole role;
    VstInt32 index = 0; // the VST 2.x parameter (Parameter, Choice)
    const char* title = "";
    const char* shortTitle = "";
    const Vst3Choices* choices = nullptr; // Choice only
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
