// Tensora's LV2 user interface: the instrument's own window, the same StringSynthEditor as the
// VST 2.x build's, on a StringSynth of the UI's that plays nothing and takes the plug-in's
// port values (platform/lv2/Lv2Ui.h). The module's only export is lv2ui_descriptor.
#include <new>

#include "platform/lv2/Lv2Ui.h"
#include "plugin/StringSynth.h"
#include "plugin/lv2/TensoraPorts.h"

namespace {

// The instrument behind the window. The editor's halve and double buttons send the range
// commands to it as to the VST 2.x build's; one that moved a bound is told to the UI, which
// writes the bound's port. A press that would carry a bound past what its port can say is
// not taken.
class UiStringSynth final : public StringSynth
{
public:
    using StringSynth::StringSynth;

    void setParameter(VstInt32 index, float value) override
    {
        if (index < kRangeCommandFirst || index > kRangeCommandLast) {
            StringSynth::setParameter(index, value);
            return;
        }
        if (!lv2UiStepAllowed(getAeffect(), index)) {
            return;
        }
        const VstInt32 slot = (index - kRangeCommandFirst) / 2;
        const double before = getRangeBound(slot);
        StringSynth::setParameter(index, value);
        if (getRangeBound(slot) != before) {
            lv2UiStepTaken(getAeffect(), index);
        }
    }
};

AEffect* createUiSynth(audioMasterCallback host)
{
    auto* synth = new (std::nothrow) UiStringSynth(host);
    if (synth == nullptr) {
        return nullptr;
    }
    if (!synth->isComplete()) {
        delete synth;
        return nullptr;
    }
    return synth->getAeffect();
}

constexpr Lv2PluginInfo kTensora{kTensoraUri, kTensoraPorts, kTensoraPortCount, nullptr, readTensoraBound};

// Never to change once released: hosts remember the UI they showed by it.
constexpr Lv2UiInfo kTensoraUi{"urn:veldrake:tensora:ui", &kTensora, "Tensora", createUiSynth};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    static const Lv2UiDescriptor descriptor = lv2UiDescriptor(kTensoraUi);
    return index == 0 ? &descriptor.descriptor : nullptr;
}
