// An LV2 user interface (ui:X11UI) made of a VST 2.x plug-in's editor. The UI holds a plug-in
// object of its own that plays nothing, and hosts its editor exactly as a VST 2.x host does
// (effEditGetRect, effEditOpen in the LV2 host's parent window, effEditIdle, effEditClose);
// it talks to the LV2 plug-in only through its ports:
//
//   port values from the host (port_event) are applied to the UI's plug-in object at the
//   next idle, the same way the LV2 plug-in's DSP applies them at its next run
//   (Lv2Controls), so that both hold the same state and the editor shows it;
//   the editor's automation (audioMasterAutomate) is written to the parameter's port, a
//   Choice port's trigger as the choice it led to; its gestures (audioMasterBeginEdit,
//   audioMasterEndEdit) go to the host's ui:touch, if it offers one;
//   a command of a Steps port that the UI's plug-in took by itself (an editor button) is
//   written as the port's new count, followed by the new position of the parameter whose
//   range it moved (lv2UiStepAllowed, lv2UiStepTaken): the parameter's port then holds the
//   position of its unchanged value in the new range, so that a saved session restores both.
//
// Everything here runs on the host's user-interface thread.
#pragma once

#include <lv2/ui/ui.h>

#include "platform/lv2/Lv2Ports.h"

struct Lv2UiInfo
{
    const char* uri;              // the UI's own URI
    const Lv2PluginInfo* plugin;  // the plug-in it shows: URI, ports, readQuantity
    const char* windowTitle;      // of the window the UI makes itself when given no parent
    // Makes the UI's own plug-in object, with its editor, for a host callback; null when it
    // cannot. Its Steps commands go through lv2UiStepAllowed and lv2UiStepTaken.
    AEffect* (*create)(audioMasterCallback host);
};

struct Lv2UiDescriptor
{
    LV2UI_Descriptor descriptor; // first member: the host's pointer to it points here too
    const Lv2UiInfo* info;
};

// info must live as long as the module.
Lv2UiDescriptor lv2UiDescriptor(const Lv2UiInfo& info);

// For the UI's plug-in object, before it takes a Steps command by itself: false when the
// step would carry the port past its range (the step is then not taken). Always true while
// the UI applies the host's port values, and for an object that belongs to no UI.
bool lv2UiStepAllowed(AEffect* effect, VstInt32 command);
// After the UI's plug-in object took a Steps command by itself (the quantity moved): the
// host is told. Ignored while the UI applies the host's port values.
void lv2UiStepTaken(AEffect* effect, VstInt32 command);
