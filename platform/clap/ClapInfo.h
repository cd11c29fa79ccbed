// What a CLAP plug-in over a VST 2.x plug-in is: its descriptor, what each of its parameters
// stands for in the VST 2.x plug-in, how it makes the VST 2.x plug-in and how it writes and
// reads a parameter's text. The adapter (ClapAdapter.h) knows nothing else of the instrument.
#pragma once

#include <cstdint>

#include "clap/plugin.h"
#include "platform/vst/VstAbi.h"

// What a CLAP parameter stands for in the VST 2.x plug-in.
enum class ClapParamRole : std::uint8_t
{
    Parameter, // the parameter's normalised value, 0 to 1, passed on as it is
    Choice,    // 0 .. count-1: a parameter that steps through its choices on a trigger value
    Program,   // 0 .. numPrograms-1: the current program
};

// A parameter that acts only on its trigger value, which moves it to the next choice (the
// last wraps to the first). getParameter reports reported[c] while choice c is current.
struct ClapChoices
{
    float triggerValue;
    std::int32_t count;
    const float* reported;
    const char* const* names;
};

struct ClapParamBinding
{
    std::uint32_t id; // what hosts store automation and sessions under: never to change
    ClapParamRole role;
    VstInt32 index = 0; // the VST 2.x parameter (Parameter, Choice)
    const char* name = "";
    const char* module = ""; // the group hosts may show it in
    std::uint32_t extraFlags = 0; // beyond automatable (and stepped for choices and programs)
    const ClapChoices* choices = nullptr; // Choice only
};

struct ClapPluginInfo
{
    clap_plugin_descriptor_t descriptor;
    const ClapParamBinding* params;
    std::uint32_t paramCount;
    const char* notePortName;
    const char* audioPortName;
    // Makes the VST 2.x plug-in for a host callback, as its exported entry does; null when it
    // cannot.
    AEffect* (*create)(audioMasterCallback host);
    // A Parameter's value (0 to 1) as the instrument shows it, into text (size bytes); false
    // when there is none. Main thread.
    bool (*valueText)(AEffect* effect, VstInt32 index, double value, char* text, std::uint32_t size) = nullptr;
    // The inverse: the value (0 to 1) a text stands for; false when it names none.
    bool (*textValue)(AEffect* effect, VstInt32 index, const char* text, double* value) = nullptr;
};
