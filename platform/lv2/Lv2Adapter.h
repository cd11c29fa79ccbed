// An LV2 plug-in over a VST 2.x plug-in. Each run() becomes the calls a VST 2.x host makes
// for one block, all through the plug-in's AEffect record: setProgram for a program switch,
// setParameter for a moved control, effProcessEvents with the block's MIDI, then one
// processReplacing. Both formats therefore render the same samples for the same input.
//
// Controls (Lv2Controls.h): a control port acts when its value differs from what the plug-in
// is known to hold for it: the value last applied, or, after a program switch, what the
// plug-in reports then. At instantiation that is the plug-in's fresh state, so the first run
// applies only what the host changed from it, and whatever the ports hold, the plug-in sounds
// as those values say: a saved session restores the same sound. A program switch comes first
// in a run, then the steps (a parameter's range, on which its value depends), then the
// parameters; a preset that writes the program and the values the switch sets therefore
// makes the switch alone.
#pragma once

#include <lv2/core/lv2.h>

#include "platform/lv2/Lv2Ports.h"

// The descriptor handed to the host; instantiate finds the plug-in's info through it.
struct Lv2AdapterDescriptor
{
    LV2_Descriptor descriptor; // first member: the host's pointer to it points here too
    const Lv2PluginInfo* info;
};

// info must live as long as the module.
Lv2AdapterDescriptor lv2AdapterDescriptor(const Lv2PluginInfo& info);
