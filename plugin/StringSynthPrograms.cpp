// The three programs: presets, switching, names and copies (control side).
#include "plugin/StringSynth.h"

#include <cstring>
#include <mutex>

#include "editor/StringSynthEditor.h"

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

void StringSynth::initPrograms()
{
    if (!programs) {
        return;
    }
    for (VstInt32 i = 0; i < kNumPrograms; ++i) {
        const Preset& preset = kPresets[i];
        StringProgram& p = programs[i];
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

void StringSynth::setProgram(VstInt32 program)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    if (program < 0 || program >= kNumPrograms || !programs) {
        return;
    }
    applyProgram(program);
    settingsChanged = false;
    publishSettings();
}

VstInt32 StringSynth::getProgram()
{
    std::lock_guard<std::mutex> lock(controlMutex);
    return curProgram;
}

void StringSynth::applyProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms || !programs) {
        return;
    }
    curProgram = program;
    const StringProgram& record = programs[program];

    youngsModulus = record.youngsModulus;
    momentOfInertia = record.momentOfInertia;
    crossSectionArea = record.crossSectionArea;
    massDensity = record.massDensity;
    tension = record.tension;
    independentDamping = record.independentDamping;
    dependentDamping = record.dependentDamping;
    length = record.length;
    excitationPoint = record.excitationPoint;
    recordPoint = record.recordPoint;
    excitation.excitationFunction = record.excitationFunction;
    excitation.excitationLength = record.excitationLength;
    volume = record.volume;
    harmonicCount = record.harmonicCount;
    t60 = record.t60;
    // Ranges widened or narrowed with the range commands are dropped here.
    std::memcpy(lowerBound, record.lowerBound, sizeof lowerBound);
    std::memcpy(upperBound, record.upperBound, sizeof upperBound);

    // The audio side resizes its note list when it takes the new count; during construction
    // the list is built afterwards from this value.
    if (record.lastVoice != lastVoice) {
        requestVoices(record.lastVoice);
    }
    // During construction the window does not exist yet and is built afterwards.
    if (excitation.excitationWindow != nullptr) {
        buildExcitationWindow(excitation.excitationFunction);
    }

    // Through single precision, as a host would send them: the stored values become what
    // logInterpolate gives at the float positions.
    constexpr VstInt32 kRangedParameters[] = {kParamYoungsModulus, kParamMomentOfInertia, kParamCrossSectionArea,
                                              kParamMassDensity, kParamTension};
    for (VstInt32 index : kRangedParameters) {
        applyParameter(index, readParameter(index));
    }
    for (VstInt32 command = kDisplayCommandFirst; command <= kDisplayCommandLast; ++command) {
        const VstInt32 offset = command - kDisplayCommandFirst;
        const double bound = offset % 2 == 0 ? lowerBound[offset / 2] : upperBound[offset / 2];
        applyParameter(command, static_cast<float>(bound));
    }
    applyParameter(kParamIndependentDamping, readParameter(kParamIndependentDamping));
    applyParameter(kParamDependentDamping, readParameter(kParamDependentDamping));

    StringSynthEditor* ed = synthEditor();
    if (ed == nullptr) {
        return;
    }
    ed->setParameter(kParamExcitationPoint, static_cast<float>(excitationPoint));
    ed->setControlValue(kParamExcitationPoint, static_cast<float>(excitationPoint));
    ed->setParameter(kParamRecordPoint, static_cast<float>(recordPoint));
    ed->setControlValue(kParamRecordPoint, static_cast<float>(recordPoint));
    ed->setParameter(kParamHarmonicCount, static_cast<float>(harmonicCount));
    ed->setControlValue(kParamHarmonicCount, readParameter(kParamHarmonicCount));
    ed->setParameter(kParamExcitationLength, static_cast<float>(excitation.excitationLength));
    ed->setControlValue(kParamExcitationLength, readParameter(kParamExcitationLength));
    ed->setControlValue(kParamExcitationFunction, readParameter(kParamExcitationFunction));
    ed->setControlValue(kParamVolume, readParameter(kParamVolume));
    ed->setParameter(kParamVoices, static_cast<float>(lastVoice + 1));
    ed->setControlValue(kParamVoices, readParameter(kParamVoices));
    ed->setParameter(kParamT60, t60);
    ed->setControlValue(kParamT60, readParameter(kParamT60));
}

void StringSynth::setProgramName(char* name)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    if (name == nullptr || !programs) {
        return;
    }
    storeName(programs[curProgram].name, name);
}

void StringSynth::getProgramName(char* name)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    if (name == nullptr || !programs) {
        return;
    }
    copyName(name, programs[curProgram].name);
}

bool StringSynth::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    if (index < 0 || index >= kNumPrograms || text == nullptr || !programs) {
        return false;
    }
    copyName(text, programs[index].name);
    return true;
}

bool StringSynth::copyProgram(VstInt32 destination)
{
    std::lock_guard<std::mutex> lock(controlMutex);
    if (destination < 0 || destination >= kNumPrograms || !programs) {
        return false;
    }
    programs[destination] = programs[curProgram];
    return true;
}
