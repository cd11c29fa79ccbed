// Tensora as an LV2 plug-in: the DSP's descriptor, the module's only export. What each port
// stands for is in TensoraPorts.cpp.
#include "platform/lv2/Lv2Adapter.h"
#include "plugin/PluginFactory.h"
#include "plugin/StringSynth.h"
#include "plugin/lv2/TensoraPorts.h"

namespace {

// A bound of the instrument behind effect: by it a refused range step shows.
double readTensoraBound(AEffect* effect, VstInt32 slot)
{
    return static_cast<StringSynth*>(static_cast<AudioEffect*>(effect->object))->getRangeBound(slot);
}

constexpr Lv2PluginInfo kTensora{kTensoraUri, kTensoraPorts, kTensoraPortCount, createStringSynthEffect,
                                 readTensoraBound};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const Lv2AdapterDescriptor descriptor = lv2AdapterDescriptor(kTensora);
    return index == 0 ? &descriptor.descriptor : nullptr;
}
