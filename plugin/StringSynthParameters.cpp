// Parameters 0..15 and the range and display commands 302..331 (control side).
#include "plugin/StringSynth.h"

#include <cmath>
#include <cstring>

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

double* workingField(ControlState& s, VstInt32 index)
{
    double* const working[kParamRecordPoint + 1] = {
        &s.youngsModulus,      &s.momentOfInertia,  &s.crossSectionArea, &s.massDensity, &s.tension,
        &s.independentDamping, &s.dependentDamping, &s.excitationPoint,  &s.recordPoint,
    };
    return working[index];
}

double workingValue(const ControlState& s, VstInt32 index)
{
    return *workingField(const_cast<ControlState&>(s), index);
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

double StringSynth::getRangeBound(VstInt32 slot)
{
    if (slot < 0 || slot >= 2 * kNumBounds) {
        return 0.0;
    }
    ControlState s;
    control.read(s);
    return slot < kNumBounds ? s.lowerBound[slot] : s.upperBound[slot - kNumBounds];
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

bool StringSynth::applyParameter(ControlState& s, EditorPushes& pushes, VstInt32 index, float value)
{
    if (index >= kRangeCommandFirst && index <= kRangeCommandLast) {
        return applyRangeCommand(s, pushes, index);
    }
    if (index >= kDisplayCommandFirst && index <= kDisplayCommandLast) {
        applyDisplayCommand(s, pushes, index);
        return false;
    }
    // NaN has no place on any range; as a count it would not even convert to an integer.
    if (index < 0 || index >= kNumParams || index == kParamUnused || std::isnan(value)) {
        return false;
    }

    StringProgram& program = s.programs[s.curProgram];
    const double x = value;

    if (index <= kParamDependentDamping) {
        double lower;
        double upper;
        if (index <= kParamTension) {
            lower = s.lowerBound[kBoundOfParameter[index]];
            upper = s.upperBound[kBoundOfParameter[index]];
        } else {
            const double ref = index == kParamIndependentDamping ? s.independentDampingRef : s.dependentDampingRef;
            lower = kDampingBelowRef * ref;
            upper = kDampingAboveRef * ref;
        }
        const double v = logInterpolate(lower, upper, x);
        if (!usable(v)) {
            return false;
        }
        program.*kProgramField[index] = v;
        *workingField(s, index) = v;
        pushes.parameter(index, static_cast<float>(v));
        pushes.control(index, value);
        markModels(s);
        return true;
    }

    switch (index) {
    case kParamExcitationPoint:
    case kParamRecordPoint: {
        const double position = x < kPositionMin ? kPositionMin : (x > kPositionMax ? kPositionMax : x);
        program.*kProgramField[index] = position;
        *workingField(s, index) = position;
        // The editor shows where the string is really struck or picked up.
        pushes.parameter(index, static_cast<float>(position));
        pushes.control(index, static_cast<float>(position));
        markModels(s);
        return true;
    }
    case kParamExcitationFunction: {
        if (value != 1.0f) {
            return false; // a trigger: the button's release (0) and restored values do nothing
        }
        const VstInt32 type =
            s.excitationFunction >= SINC || s.excitationFunction < IMPULSE ? IMPULSE : s.excitationFunction + 1;
        program.excitationFunction = type;
        s.excitationFunction = type;
        pushes.control(index, kExcitationTypeIndicator[type]);
        return true; // the audio side rebuilds its window
    }
    case kParamExcitationLength: {
        const float limited = limitToUnit(value);
        const VstInt32 n = countAt(limited);
        program.excitationLength = n;
        s.excitationLength = n;
        pushes.parameter(index, static_cast<float>(n));
        pushes.control(index, limited);
        return true;
    }
    case kParamHarmonicCount: {
        const float limited = limitToUnit(value);
        const VstInt32 n = countAt(limited);
        program.harmonicCount = n;
        s.harmonicCount = n;
        pushes.parameter(index, static_cast<float>(n));
        pushes.control(index, limited);
        markModels(s);
        return true;
    }
    case kParamVoices: {
        const float limited = limitToUnit(value);
        // Not narrowed back to float: 0.3f gives 3.0000001, which is not the present 3.
        const double p = 10.0 * static_cast<double>(limited);
        bool changed = false;
        if (p != static_cast<double>(s.lastVoice)) {
            const VstInt32 n = static_cast<VstInt32>(p);
            program.lastVoice = n;
            // The audio side resizes its note list when it takes the new count.
            requestVoices(s, n);
            changed = true;
        }
        pushes.parameter(index, static_cast<float>(s.lastVoice + 1));
        pushes.control(index, limited);
        return changed;
    }
    case kParamVolume: {
        const float v = static_cast<float>(logInterpolate(kVolumeLower, kVolumeUpper, x));
        if (!usable(v)) {
            return false;
        }
        program.volume = v;
        s.volume = v;
        pushes.control(index, value);
        return true;
    }
    case kParamT60: {
        const float v = static_cast<float>(logInterpolate(kT60Lower, kT60Upper, x));
        if (!usable(v)) {
            return false;
        }
        program.t60 = v;
        s.t60 = v;
        pushes.parameter(index, v);
        pushes.control(index, value);
        return true;
    }
    default:
        return false;
    }
}

// 302 + 2k halves / 303 + 2k doubles lower bound k; 312 + 2k halves / 313 + 2k doubles upper
// bound k. Only the working bounds move: the physical values stay, their positions shift.
bool StringSynth::applyRangeCommand(ControlState& s, EditorPushes& pushes, VstInt32 index)
{
    const bool upper = index >= kRangeCommandFirst + 2 * kNumBounds;
    const VstInt32 offset = index - kRangeCommandFirst - (upper ? 2 * kNumBounds : 0);
    const VstInt32 k = offset / 2;
    const bool doubling = offset % 2 == 1;
    double& bound = upper ? s.upperBound[k] : s.lowerBound[k];

    double moved;
    if (!upper) {
        // A range must stay strictly ordered; halving the lower end always leaves it so.
        if (doubling && !(s.lowerBound[k] * 2.0 < s.upperBound[k])) {
            return false;
        }
        moved = doubling ? s.lowerBound[k] * 2.0 : s.lowerBound[k] / 2.0;
    } else {
        if (!doubling && !(s.upperBound[k] / 2.0 > s.lowerBound[k])) {
            return false;
        }
        moved = doubling ? s.upperBound[k] * 2.0 : s.upperBound[k] / 2.0;
    }
    // A bound of 0 or infinity (after a thousand presses) has no logarithm: the range would
    // turn every value of its parameter into NaN.
    if (!std::isnormal(moved)) {
        return false;
    }
    bound = moved;
    pushes.parameter(index, static_cast<float>(bound));
    return true;
}

// 322 + 2k shows lower bound k, 323 + 2k upper bound k.
void StringSynth::applyDisplayCommand(const ControlState& s, EditorPushes& pushes, VstInt32 index)
{
    const VstInt32 offset = index - kDisplayCommandFirst;
    const VstInt32 k = offset / 2;
    const double bound = offset % 2 == 0 ? s.lowerBound[k] : s.upperBound[k];
    pushes.parameter(index, static_cast<float>(bound));
}

float StringSynth::readParameter(const ControlState& s, VstInt32 index)
{
    if (index >= kParamYoungsModulus && index <= kParamTension) {
        const RangedQuantity k = kBoundOfParameter[index];
        return static_cast<float>(logPosition(s.lowerBound[k], s.upperBound[k], workingValue(s, index)));
    }
    switch (index) {
    case kParamIndependentDamping:
    case kParamDependentDamping: {
        const double ref = index == kParamIndependentDamping ? s.independentDampingRef : s.dependentDampingRef;
        return static_cast<float>(logPosition(kDampingBelowRef * ref, kDampingAboveRef * ref, workingValue(s, index)));
    }
    case kParamExcitationPoint:
    case kParamRecordPoint:
        return static_cast<float>(workingValue(s, index));
    case kParamExcitationFunction: {
        const VstInt32 type = s.excitationFunction;
        return type >= IMPULSE && type <= SINC ? kExcitationTypeIndicator[type] : 0.0f;
    }
    case kParamExcitationLength:
        return static_cast<float>(logPosition(kCountLower, kCountUpper, s.excitationLength));
    case kParamHarmonicCount:
        return static_cast<float>(logPosition(kCountLower, kCountUpper, s.harmonicCount));
    case kParamVoices:
        return static_cast<float>(s.lastVoice / 10.0);
    case kParamVolume:
        return static_cast<float>(logPosition(kVolumeLower, kVolumeUpper, s.volume));
    case kParamT60:
        return static_cast<float>(logPosition(kT60Lower, kT60Upper, s.t60));
    default:
        return 0.0f;
    }
}
