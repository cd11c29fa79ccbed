// Tensora as an LV2 plug-in: its URI, what each port stands for, and the module's only
// export, lv2_descriptor. The ports' description for hosts is Tensora.lv2/Tensora.ttl; its
// port indices are the ones of kPorts.
//
// Ports 0 to 15 carry the parameter of the same index, so that an editor whose control tags
// are the parameter indices writes port = tag. Index 9 is no parameter (it has no name and
// does nothing); the program selector takes its place. The excitation type, a trigger that
// steps IMPULSE -> RECT -> SIN2 -> SINC on the value 1.0, is a choice 0 to 3 that the adapter
// reaches by pressing the trigger as often as needed, so a saved session restores the type.
#include "platform/lv2/Lv2Adapter.h"
#include "plugin/PluginFactory.h"
#include "plugin/StringSynth.h"

namespace {

constexpr Lv2Choices kExcitationTypes{1.0f, 4, kExcitationTypeIndicator};

constexpr Lv2PortBinding kPorts[] = {
    {Lv2PortRole::Parameter, kParamYoungsModulus},
    {Lv2PortRole::Parameter, kParamMomentOfInertia},
    {Lv2PortRole::Parameter, kParamCrossSectionArea},
    {Lv2PortRole::Parameter, kParamMassDensity},
    {Lv2PortRole::Parameter, kParamTension},
    {Lv2PortRole::Parameter, kParamIndependentDamping},
    {Lv2PortRole::Parameter, kParamDependentDamping},
    {Lv2PortRole::Parameter, kParamExcitationPoint},
    {Lv2PortRole::Parameter, kParamRecordPoint},
    {Lv2PortRole::Program},
    {Lv2PortRole::Choice, kParamExcitationFunction, &kExcitationTypes},
    {Lv2PortRole::Parameter, kParamExcitationLength},
    {Lv2PortRole::Parameter, kParamHarmonicCount},
    {Lv2PortRole::Parameter, kParamVoices},
    {Lv2PortRole::Parameter, kParamVolume},
    {Lv2PortRole::Parameter, kParamT60},
    {Lv2PortRole::MidiInput},
    {Lv2PortRole::AudioOutput, 0},
    {Lv2PortRole::AudioOutput, 1},
};

// Never to change once released: hosts store sessions and presets under it.
constexpr const char* kTensoraUri = "urn:veldrake:tensora";

constexpr Lv2PluginInfo kTensora{kTensoraUri, kPorts, sizeof kPorts / sizeof kPorts[0], createStringSynthEffect};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const Lv2AdapterDescriptor descriptor = lv2AdapterDescriptor(kTensora);
    return index == 0 ? &descriptor.descriptor : nullptr;
}
