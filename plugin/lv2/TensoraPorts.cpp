// What each port of Tensora's LV2 plug-in stands for, for its DSP and its user interface.
// The ports' description for hosts is Tensora.lv2/Tensora.ttl; its port indices are the
// ones of kTensoraPorts.
//
// Ports 0 to 15 carry the parameter of the same index, so that an editor whose control tags
// are the parameter indices writes port = tag. Index 9 is no parameter (it has no name and
// does nothing); the program selector takes its place. The excitation type, a trigger that
// steps IMPULSE -> RECT -> SIN2 -> SINC on the value 1.0, is a choice 0 to 3 that the adapter
// reaches by pressing the trigger as often as needed, so a saved session restores the type.
//
// Ports 19 to 28 are the ranges of the five top-row knobs, in the order of the editor's
// bound displays (lower bounds of Young's modulus, mass density, cross-section area, moment
// of inertia and tension, then their upper bounds): each the number of times the editor's
// double button (negative: its halve button) has moved that bound since the program set it.
// The bounds only ever halve and double, which is exact in binary floating point, so the
// count is the whole bound; it is kept relative to the program's, so that a preset or a
// program switch puts it at 0 as the VST 2.x switch drops range changes; and as a control
// port it is saved with the session by every host, and reaches the user interface as every
// other control does. The adapter applies the counts before the parameters of the same run,
// through the range commands 302 to 321 exactly as the editor sends them.
#include "plugin/lv2/TensoraPorts.h"

#include "plugin/StringSynth.h"

namespace {

constexpr Lv2Choices kExcitationTypes{1.0f, 4, kExcitationTypeIndicator};

// The most halvings or doublings of a bound the ports carry: a range 2^32 times wider or
// narrower than the program's.
constexpr VstInt32 kBoundStepLimit = 32;

// The parameter whose range each quantity of the bound order gives.
constexpr VstInt32 kParameterOfBound[kNumBounds] = {
    kParamYoungsModulus, kParamMassDensity, kParamCrossSectionArea, kParamMomentOfInertia, kParamTension,
};

// Bound slot s (the order of getRangeBound): halved by 302 + 2s, doubled by 303 + 2s.
constexpr Lv2Steps boundSteps(VstInt32 slot)
{
    return Lv2Steps{kRangeCommandFirst + 2 * slot, kRangeCommandFirst + 2 * slot + 1, slot, kBoundStepLimit,
                    kParameterOfBound[slot % kNumBounds]};
}

constexpr Lv2Steps kBoundSteps[2 * kNumBounds] = {
    boundSteps(0), boundSteps(1), boundSteps(2), boundSteps(3), boundSteps(4),
    boundSteps(5), boundSteps(6), boundSteps(7), boundSteps(8), boundSteps(9),
};

} // namespace

double readTensoraBound(AEffect* effect, VstInt32 slot)
{
    return static_cast<StringSynth*>(static_cast<AudioEffect*>(effect->object))->getRangeBound(slot);
}

const Lv2PortBinding kTensoraPorts[kTensoraPortCount] = {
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
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[0]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[1]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[2]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[3]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[4]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[5]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[6]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[7]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[8]},
    {Lv2PortRole::Steps, 0, nullptr, &kBoundSteps[9]},
};
