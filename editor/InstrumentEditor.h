// What the instrument needs of its editor, whatever draws it: the physical value for a
// display (AEffGUIEditor's setParameter), the normalised value for a control, and whether
// the window holds the keyboard. The editor reaches the instrument through its
// EditorController alone.
//
// The instrument makes its editor with createInstrumentEditor, and each binary links the one
// definition it wants: the window (editor/EditorFactory.cpp, in tensora_editor) or none at
// all (plugin/NoEditor.cpp, in tensora_no_editor), so that a binary that never shows a
// window (the LV2 plug-in's DSP) carries neither the toolkit, nor X11, nor the bitmaps.
#pragma once

#include "editor/EditorController.h"
#include "platform/vst/AEffGUIEditor.h"

class InstrumentEditor : public AEffGUIEditor
{
public:
    // effect: the VST 2.x plug-in the editor registers with, or null for a window that no
    // VST 2.x host shows; controller: what the window reads and sets (never null).
    InstrumentEditor(AudioEffect* effect, EditorController* controller) : AEffGUIEditor(effect), controller(controller)
    {
    }

    // A parameter's normalised value for its control; any thread.
    virtual void setControlValue(VstInt32 index, float value) = 0;
    // True only while a text-entry view of the open window holds the keyboard.
    virtual bool keysRequired() = 0;

protected:
    EditorController* controller;
};

// The editor of a new instrument, registered with it (setEditor), or null for an
// instrument without one.
InstrumentEditor* createInstrumentEditor(AudioEffect* instrument, EditorController* controller);
