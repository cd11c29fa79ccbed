// What each port of an LV2 plug-in over a VST 2.x plug-in stands for, shared by the plug-in's
// adapter (Lv2Adapter.h) and its user interface (Lv2Ui.h), which apply port values to a
// VST 2.x plug-in the same way (Lv2Controls.h).
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"

// What a port of the LV2 plug-in stands for in the VST 2.x plug-in.
enum class Lv2PortRole : std::uint8_t
{
    Parameter,   // control input: the parameter's normalised value 0..1, passed on as it is
    Choice,      // control input 0 .. n-1: a parameter that steps through n choices
    Program,     // control input 0 .. numPrograms-1: the current program
    Steps,       // control input, an integer: a quantity moved by a pair of commands
    MidiInput,   // atom sequence of MIDI events
    AudioOutput, // one output channel of processReplacing
};

// A parameter that acts only on its trigger value, which moves it to the next choice (the
// last wraps to the first). getParameter reports reported[c] while choice c is current.
struct Lv2Choices
{
    float triggerValue;
    VstInt32 count;
    const float* reported;
};

// A quantity that two setParameter commands move one step down or up (their value is not
// looked at), each of which the plug-in may refuse. The port says how many steps up (or,
// negative, down) from where the last program switch left it; a switch puts it back.
struct Lv2Steps
{
    VstInt32 downCommand;
    VstInt32 upCommand;
    VstInt32 quantity;  // what Lv2PluginInfo::readQuantity reads
    VstInt32 limit;     // the port's range: -limit .. limit
    VstInt32 parameter; // the parameter whose normalised value lies in the range moved; -1 none
};

struct Lv2PortBinding
{
    Lv2PortRole role;
    VstInt32 index = 0;                  // the parameter index, or the output channel
    const Lv2Choices* choices = nullptr; // Choice ports only
    const Lv2Steps* steps = nullptr;     // Steps ports only
};

struct Lv2PluginInfo
{
    const char* uri;
    const Lv2PortBinding* ports; // in LV2 port index order
    std::uint32_t portCount;
    // Makes the VST 2.x plug-in for a host callback, as its exported entry does; null when
    // it cannot.
    AEffect* (*create)(audioMasterCallback host);
    // The present value of a quantity that Steps ports move, by which a refused step shows;
    // any thread, no lock, no allocation.
    double (*readQuantity)(AEffect* effect, VstInt32 quantity) = nullptr;
};
