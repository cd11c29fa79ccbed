// The state hosts save and restore through the chunk calls (control side).
#include "plugin/StringSynth.h"

#include <cstring>

VstInt32 StringSynth::getChunk(void** data, bool isPreset)
{
    reportFailedFits();
    if (data == nullptr) {
        return 0;
    }
    ControlState s;
    control.read(s);
    std::uint8_t* out = isPreset ? programChunk : bankChunk;
    const std::size_t size = encodeChunk(s, isPreset ? ChunkForm::PROGRAM : ChunkForm::BANK, out);
    *data = out;
    return static_cast<VstInt32>(size);
}

VstInt32 StringSynth::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    reportFailedFits();
    if (data == nullptr || byteSize <= 0) {
        return 0;
    }
    // The bytes are the host's: read once, before the change may run again.
    ChunkContents contents;
    if (!decodeChunk(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(byteSize),
                     isPreset ? ChunkForm::PROGRAM : ChunkForm::BANK, contents)) {
        return 0;
    }
    EditorPushes pushes;
    control.update([&pushes, &contents](ControlState& s) {
        pushes.count = 0;
        applyChunk(s, pushes, contents);
        return true;
    });
    tellEditor(pushes);
    return 1;
}

void StringSynth::applyChunk(ControlState& s, EditorPushes& pushes, const ChunkContents& contents)
{
    if (contents.form == ChunkForm::BANK) {
        std::memcpy(s.programs, contents.programs, sizeof s.programs);
        s.curProgram = contents.curProgram;
    } else {
        s.programs[s.curProgram] = contents.programs[0];
    }
    // Whatever a program switch sets in motion (voices, window, strings) happens here too...
    EditorPushes switchPushes;
    applyProgram(s, switchPushes, s.curProgram);
    // ...but the switch passes the values through single precision and drops the ranges the
    // borders page set: the saved values come back exactly.
    if (contents.form == ChunkForm::BANK) {
        std::memcpy(s.programs, contents.programs, sizeof s.programs);
    } else {
        s.programs[s.curProgram] = contents.programs[0];
    }
    setWorkingValues(s, contents.working);
    if (contents.working.lastVoice != s.lastVoice) {
        requestVoices(s, contents.working.lastVoice);
    }
    markModels(s);
    s.restoredAsIs = true;
    pushWholeState(s, pushes);
}

// What a program switch tells the editor, from the values as they are.
void StringSynth::pushWholeState(const ControlState& s, EditorPushes& pushes)
{
    const double ranged[] = {s.youngsModulus, s.momentOfInertia, s.crossSectionArea, s.massDensity, s.tension};
    for (VstInt32 index = kParamYoungsModulus; index <= kParamTension; ++index) {
        pushes.parameter(index, static_cast<float>(ranged[index]));
        pushes.control(index, readParameter(s, index));
    }
    for (VstInt32 command = kDisplayCommandFirst; command <= kDisplayCommandLast; ++command) {
        applyDisplayCommand(s, pushes, command);
    }
    pushes.parameter(kParamIndependentDamping, static_cast<float>(s.independentDamping));
    pushes.control(kParamIndependentDamping, readParameter(s, kParamIndependentDamping));
    pushes.parameter(kParamDependentDamping, static_cast<float>(s.dependentDamping));
    pushes.control(kParamDependentDamping, readParameter(s, kParamDependentDamping));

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
}
