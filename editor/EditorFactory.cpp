// The instrument with its window: Tensora.so, Tensora.dll, the LV2 user interface.
#include <new>

#include "editor/InstrumentEditor.h"
#include "editor/StringSynthEditor.h"

InstrumentEditor* createInstrumentEditor(AudioEffect* instrument, EditorController* controller)
{
    return new (std::nothrow) StringSynthEditor(instrument, controller);
}
