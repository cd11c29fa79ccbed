// The instrument without a window, for binaries that must not carry the window's code (the
// LV2 plug-in's DSP, whose window is a binary of its own).
#include "editor/InstrumentEditor.h"

InstrumentEditor* createInstrumentEditor(AudioEffect* /*instrument*/, EditorController* /*controller*/)
{
    return nullptr;
}
