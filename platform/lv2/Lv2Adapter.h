// An LV2 plug-in over a VST 2.x plug-in. Each run() becomes the calls a VST 2.x host makes
// for one block, all through the plug-in's AEffect record: setProgram for a program switch,
// setParameter for a moved control, effProcessEvents with the block's MIDI, then one
// processReplacing. Both formats therefore render the same samples for the same input.
//
// Controls: a control port acts when its value differs from what the plug-in is known to
// hold for it: the value last applied, or, after a program switch, what the plug-in reports
// then. At instantiation that is the plug-in's fresh state, so the first run applies only
// what the host changed from it, and whatever the ports hold, the plug-in sounds as those
// values say: a saved session restores the same sound. A program switch comes first in a
// run; a preset that writes the program and the values the switch sets therefore makes the
// switch alone.
#pragma once

#include <cstdint>
#include <memory>

#include <lv2/core/lv2.h>

#include "platform/vst/VstAbi.h"

// What a port of the LV2 plug-in stands for in the VST 2.x plug-in.
enum class Lv2PortRole : std::uint8_t
{
    Parameter,   // control input: the parameter's normalised value, passed on as it is
    Choice,      // control input 0 .. n-1: a parameter that steps through n choices
    Program,     // control input 0 .. numPrograms-1: the current program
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

struct Lv2PortBinding
{
    Lv2PortRole role;
    VstInt32 index = 0;                  // the parameter index, or the output channel
    const Lv2Choices* choices = nullptr; // Choice ports only
};

struct Lv2PluginInfo
{
    const char* uri;
    const Lv2PortBinding* ports; // in LV2 port index order
    std::uint32_t portCount;
    // Makes the VST 2.x plug-in for a host callback, as its exported entry does; null when
    // it cannot.
    AEffect* (*create)(audioMasterCallback host);
};

// The descriptor handed to the host; instantiate finds the plug-in's info through it.
struct Lv2AdapterDescriptor
{
    LV2_Descriptor descriptor; // first member: the host's pointer to it points here too
    const Lv2PluginInfo* info;
};

// info must live as long as the module.
Lv2AdapterDescriptor lv2AdapterDescriptor(const Lv2PluginInfo& info);
