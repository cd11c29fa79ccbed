// The three programs: presets, switching, names and copies (control side).
#include "plugin/StringSynth.h"

#include <cstring>

namespace {

struct Preset
{
    const char* name;
    double youngsModulus;
    double momentOfInertia;
    double crossSectionArea;
    double massDensity;
    double tension;
    double independentDamping;
    double dependentDamping;
    double length;
    double excitationPoint;
    double recordPoint;
    float volume;
};

constexpr Preset kPresets[kNumPrograms] = {
    {"B Nylon String 247Hz", 5.4e9, 1.71e-13, 5.188e-7, 1140.0, 60.97, 0.003, 0.00005, 0.65, 0.33, 0.33, 1.0f},
    {"Piano", 1.95e10, 4.12e-12, 1.54e-6, 57000.0, 2104.0, 0.003, 0.00002, 1.08, 0.33, 0.33, 0.01f},
    {"Bass", 5.0e9, 9.16e-13, 2.4e-6, 6300.0, 114.0, 0.006, 0.0005, 1.05, 0.5, 0.5, 1.0f},
};

// Every preset sits in the middle (0.5) of ranges one decade either side of it.
constexpr double kBoundBelowPreset = 0.1;
constexpr double kBoundAbovePreset = 10.0;

// Up to 23 characters, or fewer at the first NUL; the rest of the field is cleared.
void storeName(char (&dest)[kProgramNameSize], const char* name)
{
    std::size_t n = 0;
    while (n < kProgramNameSize - 1 && name[n] != '\0') {
        ++n;
    }
    std::memset(dest, 0, sizeof dest);
    std::memcpy(dest, name, n);
}

// A stored name is always terminated within its field.
void copyName(char* dest, const char (&name)[kProgramNameSize])
{
    std::memcpy(dest, name, std::strlen(name) + 1);
}

} // namespace

void StringSynth::fillPrograms(ControlState& s)
{
    for (VstInt32 i = 0; i < kNumPrograms; ++i) {
        const Preset& preset = kPresets[i];
        StringProgram& p = s.programs[i];
        p.youngsModulus = preset.youngsModulus;
        p.momentOfInertia = preset.momentOfInertia;
        p.crossSectionArea = preset.crossSectionArea;
        p.massDensity = preset.massDensity;
        p.tension = preset.tension;
        p.independentDamping = preset.independentDamping;
        p.dependentDamping = preset.dependentDamping;
        p.length = preset.length;
        p.excitationPoint = preset.excitationPoint;
        p.recordPoint = preset.recordPoint;
        p.excitationFunction = IMPULSE;
        p.excitationLength = 10;
        p.harmonicCount = 30;
        p.volume = preset.volume;
        p.lastVoice = 3;
        p.t60 = 1.0f;

        const double ranged[kNumBounds] = {p.youngsModulus, p.massDensity, p.crossSectionArea, p.momentOfInertia,
                                           p.tension};
        for (int k = 0; k < kNumBounds; ++k) {
            p.lowerBound[k] = kBoundBelowPreset * ranged[k];
            p.upperBound[k] = kBoundAbovePreset * ranged[k];
        }
        storeName(p.name, preset.name);
    }
}

void StringSynth::initPrograms()
{
    control.update([](ControlState& s) {
        fillPrograms(s);
        return true;
    });
}

void StringSynth::setProgram(VstInt32 program)
{
    reportFailedFits();
    if (program < 0 || program >= kNumPrograms) {
        return;
    }
    EditorPushes pushes;
    control.update([&pushes, program](ControlState& s) {
        pushes.count = 0;
        if (s.restoredAsIs && program == s.curProgram) {
            return false; // the state just restored stays as it was saved
        }
        s.restoredAsIs = false;
        return applyProgram(s, pushes, program);
    });
    tellEditor(pushes);
}

VstInt32 StringSynth::getProgram()
{
    reportFailedFits();
    ControlState s;
    control.read(s);
    return s.curProgram;
}

bool StringSynth::applyProgram(ControlState& s, EditorPushes& pushes, VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms) {
        return false;
    }
    s.curProgram = program;
    const StringProgram& record = s.programs[program];

    s.youngsModulus = record.youngsModulus;
    s.momentOfInertia = record.momentOfInertia;
    s.crossSectionArea = record.crossSectionArea;
    s.massDensity = record.massDensity;
    s.tension = record.tension;
    s.independentDamping = record.independentDamping;
    s.dependentDamping = record.dependentDamping;
    s.length = record.length;
    s.excitationPoint = record.excitationPoint;
    s.recordPoint = record.recordPoint;
    s.excitationFunction = record.excitationFunction;
    s.excitationLength = record.excitationLength;
    s.volume = record.volume;
    s.harmonicCount = record.harmonicCount;
    s.t60 = record.t60;
    // Ranges widened or narrowed with the range commands are dropped here.
    std::memcpy(s.lowerBound, record.lowerBound, sizeof s.lowerBound);
    std::memcpy(s.upperBound, record.upperBound, sizeof s.upperBound);

    // The audio side resizes its note list and rebuilds its window when it takes the record.
    if (record.lastVoice != s.lastVoice) {
        requestVoices(s, record.lastVoice);
    }

    // Through single precision, as a host would send them: the stored values become what
    // logInterpolate gives at the float positions.
    constexpr VstInt32 kRangedParameters[] = {kParamYoungsModulus, kParamMomentOfInertia, kParamCrossSectionArea,
                                              kParamMassDensity, kParamTension};
    for (VstInt32 index : kRangedParameters) {
        applyParameter(s, pushes, index, readParameter(s, index));
    }
    for (VstInt32 command = kDisplayCommandFirst; command <= kDisplayCommandLast; ++command) {
        const VstInt32 offset = command - kDisplayCommandFirst;
        const double bound = offset % 2 == 0 ? s.lowerBound[offset / 2] : s.upperBound[offset / 2];
        applyParameter(s, pushes, command, static_cast<float>(bound));
    }
    applyParameter(s, pushes, kParamIndependentDamping, readParameter(s, kParamIndependentDamping));
    applyParameter(s, pushes, kParamDependentDamping, readParameter(s, kParamDependentDamping));

    pushes.parameter(kParamExcitationPoint, static_cast<float>(s.excitationPoint));
    pushes.control(kParamExcitationPoint, static_cast<float>(s.excitationPoint));
    pushes.parameter(kParamRecordPoint, static_cast<float>(s.recordPoint));
    pushes.control(kParamRecordPoint, static_cast<float>(s.recordPoint));
    pushes.parameter(kParamHarmonicCount, static_cast<float>(s.harmonicCount));
    pushes.control(kParamHarmonicCount, readParameter(s, kParamHarmonicCount));
    pushes.parameter(kParamExcitationLength, static_cast<float>(s.excitationLength));
    pushes.control(kParamExcitationLength, readParameter(s, kParamExcitationLength));
    pushes.control(kParamExcitationFunction, readParameter(s, kParamExcitationFunction));
    pushes.control(kParamVolume, readParameter(s, kParamVolume));
    pushes.parameter(kParamVoices, static_cast<float>(s.lastVoice + 1));
    pushes.control(kParamVoices, readParameter(s, kParamVoices));
    pushes.parameter(kParamT60, s.t60);
    pushes.control(kParamT60, readParameter(s, kParamT60));
    return true;
}

void StringSynth::setProgramName(char* name)
{
    reportFailedFits();
    if (name == nullptr) {
        return;
    }
    // The text is the caller's: read it once, before the change may run again.
    char text[kProgramNameSize];
    storeName(text, name);
    control.update([&text](ControlState& s) {
        std::memcpy(s.programs[s.curProgram].name, text, sizeof text);
        return true;
    });
}

void StringSynth::getProgramName(char* name)
{
    if (name == nullptr) {
        return;
    }
    ControlState s;
    control.read(s);
    copyName(name, s.programs[s.curProgram].name);
}

bool StringSynth::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms || text == nullptr) {
        return false;
    }
    ControlState s;
    control.read(s);
    copyName(text, s.programs[index].name);
    return true;
}

bool StringSynth::copyProgram(VstInt32 destination)
{
    reportFailedFits();
    if (destination < 0 || destination >= kNumPrograms) {
        return false;
    }
    control.update([destination](ControlState& s) {
        s.programs[destination] = s.programs[s.curProgram];
        return true;
    });
    return true;
}
