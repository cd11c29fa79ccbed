// Parameters 0..15 and the range and display commands 302..331 (control side).
#include "plugin/StringSynth.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "editor/StringSynthEditor.h"
#include "plugin/ParameterMapping.h"

namespace {

constexpr const char* kParameterNames[kNumParams] = {
    "young's modulus",     "moment of inertia", "cross section area", "mass density",
    "string tension",      "independent damping", "dependent damping", "excitation point",
    "record point",        nullptr,             "exitation function", "exitation length",
    "number of harmonics", "voices",            "volume",             "T60",
};

// Parameters 0..4 in the bound arrays, whose order is the range editor's columns.
constexpr RangedQuantity kBoundOfParameter[kParamTension + 1] = {
    kBoundYoungsModulus, kBoundMomentOfInertia, kBoundCrossSectionArea, kBoundMassDensity, kBoundTension,
};

// The fields parameters 0..8 move, in the current program.
constexpr double StringProgram::*kProgramField[kParamRecordPoint + 1] = {
    &StringProgram::youngsModulus,      &StringProgram::momentOfInertia,  &StringProgram::crossSectionArea,
    &StringProgram::massDensity,        &StringProgram::tension,          &StringProgram::independentDamping,
    &StringProgram::dependentDamping,   &StringProgram::excitationPoint,  &StringProgram::recordPoint,
};

constexpr double kPositionMin = 0.05;
constexpr double kPositionMax = 0.95;
constexpr double kCountLower = 1.0;
constexpr double kCountUpper = 1000.0;
constexpr double kVolumeLower = 0.001;
constexpr double kVolumeUpper = 10.0;
constexpr double kT60Lower = 0.1;
constexpr double kT60Upper = 2.0;
constexpr double kDampingBelowRef = 0.1;
constexpr double kDampingAboveRef = 10.0;

// Counts and voices take x limited to 0..1, so a window keeps at least one sample, a string
// at least one mode, and the voices stay between 1 and 11.
float limitToUnit(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// 1 at x = 0, 31 at 0.5, 999 (not 1000) at 1.
VstInt32 countAt(float x)
{
    return static_cast<VstInt32>(logInterpolate(kCountLower, kCountUpper, x));
}

// Values outside 0..1 extrapolate beyond a range, but one so far out that the quantity
// overflows to infinity or underflows to 0 is refused: the string models would turn it into
// NaN states that ring on for good, and the output into infinities.
bool usable(double physical)
{
    return std::isfinite(physical) && physical > 0.0;
}

void copyText(char* dest, const char* text)
{
    if (dest != nullptr) {
        std::memcpy(dest, text, std::strlen(text) + 1);
    }
}

} // namespace

void StringSynth::setParameter(VstInt32 index, float value)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    settingsChanged = false;
    applyParameter(index, value);
    if (settingsChanged) {
        settingsChanged = false;
        publishSettings();
    }
}

float StringSynth::getParameter(VstInt32 index)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    return readParameter(index);
}

// The texts are constant: no lock, so a query made from inside an editor notification
// cannot deadlock.
void StringSynth::getParameterName(VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumParams || kParameterNames[index] == nullptr) {
        copyText(text, "");
        return;
    }
    copyText(text, kParameterNames[index]);
}

void StringSynth::getParameterLabel(VstInt32 /*index*/, char* label)
{
    copyText(label, ""); // the editor shows the units
}

void StringSynth::getParameterDisplay(VstInt32 /*index*/, char* text)
{
    copyText(text, "");
}

void StringSynth::applyParameter(VstInt32 index, float value)
{
    if (index >= kRangeCommandFirst && index <= kRangeCommandLast) {
        applyRangeCommand(index);
        return;
    }
    if (index >= kDisplayCommandFirst && index <= kDisplayCommandLast) {
        applyDisplayCommand(index);
        return;
    }
    // NaN has no place on any range; as a count it would not even convert to an integer.
    if (index < 0 || index >= kNumParams || index == kParamUnused || std::isnan(value) || !programs) {
        return;
    }

    StringProgram& program = programs[curProgram];
    StringSynthEditor* ed = synthEditor();
    double* const working[kParamRecordPoint + 1] = {
        &youngsModulus,      &momentOfInertia,  &crossSectionArea, &massDensity,  &tension,
        &independentDamping, &dependentDamping, &excitationPoint,  &recordPoint,
    };
    const double x = value;

    if (index <= kParamDependentDamping) {
        double lower;
        double upper;
        if (index <= kParamTension) {
            lower = lowerBound[kBoundOfParameter[index]];
            upper = upperBound[kBoundOfParameter[index]];
        } else {
            const double ref = index == kParamIndependentDamping ? independentDampingRef : dependentDampingRef;
            lower = kDampingBelowRef * ref;
            upper = kDampingAboveRef * ref;
        }
        const double v = logInterpolate(lower, upper, x);
        if (!usable(v)) {
            return;
        }
        program.*kProgramField[index] = v;
        *working[index] = v;
        if (ed != nullptr) {
            ed->setParameter(index, static_cast<float>(v));
            ed->setControlValue(index, value);
        }
        markModels();
        settingsChanged = true;
        return;
    }

    switch (index) {
    case kParamExcitationPoint:
    case kParamRecordPoint: {
        const double position = x < kPositionMin ? kPositionMin : (x > kPositionMax ? kPositionMax : x);
        program.*kProgramField[index] = position;
        *working[index] = position;
        if (ed != nullptr) {
            // The editor shows where the string is really struck or picked up.
            ed->setParameter(index, static_cast<float>(position));
            ed->setControlValue(index, static_cast<float>(position));
        }
        markModels();
        settingsChanged = true;
        return;
    }
    case kParamExcitationFunction: {
        if (value != 1.0f) {
            return; // a trigger: the button's release (0) and restored values do nothing
        }
        const VstInt32 type = excitation.excitationFunction >= SINC || excitation.excitationFunction < IMPULSE
                                  ? IMPULSE
                                  : excitation.excitationFunction + 1;
        program.excitationFunction = type;
        excitation.excitationFunction = type;
        if (ed != nullptr) {
            ed->setControlValue(index, kExcitationTypeIndicator[type]);
        }
        buildExcitationWindow(type);
        settingsChanged = true;
        return;
    }
    case kParamExcitationLength: {
        const float limited = limitToUnit(value);
        const VstInt32 n = countAt(limited);
        program.excitationLength = n;
        excitation.excitationLength = n;
        buildExcitationWindow(excitation.excitationFunction);
        if (ed != nullptr) {
            ed->setParameter(index, static_cast<float>(n));
            ed->setControlValue(index, limited);
        }
        settingsChanged = true;
        return;
    }
    case kParamHarmonicCount: {
        const float limited = limitToUnit(value);
        const VstInt32 n = countAt(limited);
        program.harmonicCount = n;
        harmonicCount = n;
        if (ed != nullptr) {
            ed->setParameter(index, static_cast<float>(n));
            ed->setControlValue(index, limited);
        }
        markModels();
        settingsChanged = true;
        return;
    }
    case kParamVoices: {
        const float limited = limitToUnit(value);
        // Not narrowed back to float: 0.3f gives 3.0000001, which is not the present 3.
        const double p = 10.0 * static_cast<double>(limited);
        if (p != static_cast<double>(lastVoice)) {
            const VstInt32 n = static_cast<VstInt32>(p);
            program.lastVoice = n;
            // The audio side resizes its note list when it takes the new count.
            requestVoices(n);
            settingsChanged = true;
        }
        if (ed != nullptr) {
            ed->setParameter(index, static_cast<float>(lastVoice + 1));
            ed->setControlValue(index, limited);
        }
        return;
    }
    case kParamVolume: {
        const float v = static_cast<float>(logInterpolate(kVolumeLower, kVolumeUpper, x));
        if (!usable(v)) {
            return;
        }
        program.volume = v;
        volume = v;
        if (ed != nullptr) {
            ed->setControlValue(index, value);
        }
        settingsChanged = true;
        return;
    }
    case kParamT60: {
        const float v = static_cast<float>(logInterpolate(kT60Lower, kT60Upper, x));
        if (!usable(v)) {
            return;
        }
        program.t60 = v;
        t60 = v;
        if (ed != nullptr) {
            ed->setParameter(index, v);
            ed->setControlValue(index, value);
        }
        settingsChanged = true;
        return;
    }
    default:
        return;
    }
}

// 302 + 2k halves / 303 + 2k doubles lower bound k; 312 + 2k halves / 313 + 2k doubles upper
// bound k. Only StringSynth's bounds move: the physical values stay, their positions shift.
void StringSynth::applyRangeCommand(VstInt32 index)
{
    const bool upper = index >= kRangeCommandFirst + 2 * kNumBounds;
    const VstInt32 offset = index - kRangeCommandFirst - (upper ? 2 * kNumBounds : 0);
    const VstInt32 k = offset / 2;
    const bool doubling = offset % 2 == 1;
    double& bound = upper ? upperBound[k] : lowerBound[k];

    double moved;
    if (!upper) {
        // A range must stay strictly ordered; halving the lower end always leaves it so.
        if (doubling && !(lowerBound[k] * 2.0 < upperBound[k])) {
            return;
        }
        moved = doubling ? lowerBound[k] * 2.0 : lowerBound[k] / 2.0;
    } else {
        if (!doubling && !(upperBound[k] / 2.0 > lowerBound[k])) {
            return;
        }
        moved = doubling ? upperBound[k] * 2.0 : upperBound[k] / 2.0;
    }
    // A bound of 0 or infinity (after a thousand presses) has no logarithm: the range would
    // turn every value of its parameter into NaN.
    if (!std::isnormal(moved)) {
        return;
    }
    bound = moved;
    if (StringSynthEditor* ed = synthEditor()) {
        ed->setParameter(index, static_cast<float>(bound));
    }
}

// 322 + 2k shows lower bound k, 323 + 2k upper bound k.
void StringSynth::applyDisplayCommand(VstInt32 index)
{
    const VstInt32 offset = index - kDisplayCommandFirst;
    const VstInt32 k = offset / 2;
    const double bound = offset % 2 == 0 ? lowerBound[k] : upperBound[k];
    if (StringSynthEditor* ed = synthEditor()) {
        ed->setParameter(index, static_cast<float>(bound));
    }
}

float StringSynth::readParameter(VstInt32 index) const
{
    const double* const working[kParamRecordPoint + 1] = {
        &youngsModulus,      &momentOfInertia,  &crossSectionArea, &massDensity,  &tension,
        &independentDamping, &dependentDamping, &excitationPoint,  &recordPoint,
    };
    if (index >= kParamYoungsModulus && index <= kParamTension) {
        const RangedQuantity k = kBoundOfParameter[index];
        return static_cast<float>(logPosition(lowerBound[k], upperBound[k], *working[index]));
    }
    switch (index) {
    case kParamIndependentDamping:
    case kParamDependentDamping: {
        const double ref = index == kParamIndependentDamping ? independentDampingRef : dependentDampingRef;
        return static_cast<float>(logPosition(kDampingBelowRef * ref, kDampingAboveRef * ref, *working[index]));
    }
    case kParamExcitationPoint:
    case kParamRecordPoint:
        return static_cast<float>(*working[index]);
    case kParamExcitationFunction: {
        const VstInt32 type = excitation.excitationFunction;
        return type >= IMPULSE && type <= SINC ? kExcitationTypeIndicator[type] : 0.0f;
    }
    case kParamExcitationLength:
        return static_cast<float>(logPosition(kCountLower, kCountUpper, excitation.excitationLength));
    case kParamHarmonicCount:
        return static_cast<float>(logPosition(kCountLower, kCountUpper, harmonicCount));
    case kParamVoices:
        return static_cast<float>(lastVoice / 10.0);
    case kParamVolume:
        return static_cast<float>(logPosition(kVolumeLower, kVolumeUpper, volume));
    case kParamT60:
        return static_cast<float>(logPosition(kT60Lower, kT60Upper, t60));
    default:
        return 0.0f;
    }
}

void StringSynth::buildExcitationWindow(VstInt32 type)
{
    excitation.buildExcitationWindow(type);
}
