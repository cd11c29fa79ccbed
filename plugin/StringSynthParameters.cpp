// Parameters 0..15 and the range and display commands 302..331: the control side's changes,
// published through the store, told to the editor afterwards.
#include "plugin/StringSynth.h"

#include <cstring>

namespace {

void copyText(char* dest, const char* text)
{
    if (dest != nullptr) {
        std::memcpy(dest, text, std::strlen(text) + 1);
    }
}

} // namespace

void StringSynth::setParameter(VstInt32 index, float value)
{
    reportFailedFits();
    EditorPushes pushes;
    control.update([&pushes, index, value](ControlState& s) {
        pushes.count = 0;
        if (!applyParameter(s, pushes, index, value)) {
            return false;
        }
        s.restoredAsIs = false;
        return true;
    });
    tellEditor(pushes);
}

float StringSynth::getParameter(VstInt32 index)
{
    reportFailedFits();
    ControlState s;
    control.read(s);
    return readParameter(s, index);
}

float StringSynth::shownValue(std::int32_t index)
{
    ControlState s;
    control.read(s);
    return readShownValue(s, index);
}

double StringSynth::getRangeBound(VstInt32 slot)
{
    ControlState s;
    control.read(s);
    return readRangeBound(s, slot);
}

// The texts are constant: no lock, so a query made from inside an editor notification
// cannot deadlock.
void StringSynth::getParameterName(VstInt32 index, char* text)
{
    const ParameterInfo* info = parameterInfo(index);
    copyText(text, info != nullptr ? info->name : "");
}

void StringSynth::getParameterLabel(VstInt32 /*index*/, char* label)
{
    copyText(label, ""); // the editor shows the units
}

void StringSynth::getParameterDisplay(VstInt32 /*index*/, char* text)
{
    copyText(text, "");
}
