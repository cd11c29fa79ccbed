// The instrument: 128 modal strings, one per MIDI key, played through the VST 2.x interface.
//
// Two sides share this object. The control side (parameters, programs, names; any host
// thread, serialised by controlMutex) owns the programs and the working copy of the
// parameters. The audio side (processEvents, processReplacing, process; the host's
// processing thread) owns the string models, the active-note list and the settings it
// renders with, which it takes from the mailbox at the start of each call. The audio side
// never takes a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "model/ExcitationWindow.h"
#include "model/StringModel.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/AudioSettings.h"
#include "plugin/StringProgram.h"

class StringSynthEditor;

enum StringSynthParameter : VstInt32
{
    kParamYoungsModulus = 0,
    kParamMomentOfInertia = 1,
    kParamCrossSectionArea = 2,
    kParamMassDensity = 3,
    kParamTension = 4,
    kParamIndependentDamping = 5,
    kParamDependentDamping = 6,
    kParamExcitationPoint = 7,
    kParamRecordPoint = 8,
    kParamUnused = 9,
    kParamExcitationFunction = 10,
    kParamExcitationLength = 11,
    kParamHarmonicCount = 12,
    kParamVoices = 13,
    kParamVolume = 14,
    kParamT60 = 15,
    kNumParams = 16,
};

// Commands carried by setParameter, never reported to the host as parameters.
constexpr VstInt32 kRangeCommandFirst = 302;   // 302 + 2k halve / 303 + 2k double the lower bound k,
                                               // 312 + 2k halve / 313 + 2k double the upper bound k
constexpr VstInt32 kRangeCommandLast = 321;
constexpr VstInt32 kDisplayCommandFirst = 322; // 322 + 2k shows lower bound k, 323 + 2k upper bound k
constexpr VstInt32 kDisplayCommandLast = 331;

// What getParameter reports for the excitation type (IMPULSE, RECT, SIN2, SINC): the editor's
// type indicator. Never 1.0: a host that restores this value must not step the type.
constexpr float kExcitationTypeIndicator[4] = {0.0f, 0.3f, 0.5f, 0.7f};

constexpr VstInt32 kNumPrograms = 3;
constexpr VstInt32 kNumKeys = 128;
constexpr VstInt32 kNumChannels = 16;
constexpr VstInt32 kMaxVoices = 11;
constexpr VstInt32 kEmptySlot = 999;
constexpr VstInt32 kUniqueId = 0x35313235; // "5125"

class StringSynth : public AudioEffectX
{
public:
    explicit StringSynth(audioMasterCallback audioMaster);
    ~StringSynth() override;
    // False when construction could not make the models, programs, note list, window or
    // mix buffer; such an object cannot play and is not handed to a host.
    bool isComplete() const { return complete; }

    // Parameters (control side).
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    // Rendering and MIDI (audio side).
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstInt32 processEvents(VstEvents* events) override;

    // Programs (control side).
    void setProgram(VstInt32 program) override;
    VstInt32 getProgram() override; // curProgram, read under controlMutex
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool copyProgram(VstInt32 destination) override;

    // Host notifications.
    void setSampleRate(float sampleRate) override;
    void setBlockSize(VstInt32 blockSize) override;
    void suspend() override;
    void resume() override;

    // Identity and capabilities.
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    bool keysRequired() override;

    // General MIDI program names.
    VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* name) override;
    VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* current) override;
    VstInt32 getMidiProgramCategory(VstInt32 channel, MidiProgramCategory* category) override;
    bool hasMidiProgramsChanged(VstInt32 channel) override;
    bool getMidiKeyName(VstInt32 channel, MidiKeyName* keyName) override;

    // Note list and voices (audio side).
    void resizeNoteList(VstInt32 count);
    void addToNoteList(VstInt32 key);
    void handleNoteOn(VstInt32 key, VstInt32 velocity);
    void handleNoteOff(VstInt32 key);
    void releaseAllNotes();

    // Control side, with controlMutex held.
    void initPrograms();
    void buildExcitationWindow(VstInt32 type);

protected:
    // ---- control side: guarded by controlMutex -------------------------------------------
    // The public control entry points lock and call these; setProgram reuses applyParameter.
    void applyParameter(VstInt32 index, float value);
    float readParameter(VstInt32 index) const;
    void applyProgram(VstInt32 program);
    void applyRangeCommand(VstInt32 index);
    void applyDisplayCommand(VstInt32 index);
    // Every string model takes the working values at its key's next note-on.
    void markModels() { ++modelsMarked; }
    // Asks the audio side for a note list of last + 1 voices.
    void requestVoices(VstInt32 last);
    // Hands the audio side a fresh copy of what it renders with.
    void publishSettings();
    StringSynthEditor* synthEditor();

    mutable std::mutex controlMutex;

    float t60 = 1.0f;
    VstInt32 fixedSampleRate = 44100;
    VstInt32 lastVoice = 3; // the voice count the control side asked for, minus one
    std::unique_ptr<StringProgram[]> programs;
    VstInt32 channelPrograms[kNumChannels] = {};
    ExcitationWindow excitation; // excitationWindow, excitationLength, excitationFunction
    VstInt32 harmonicCount = 30;
    float volume = 1.0f;
    double independentDampingRef = 0.003;
    double dependentDampingRef = 0.00005;
    double lowerBound[kNumBounds] = {};
    double upperBound[kNumBounds] = {};
    double youngsModulus = 0.0;
    double momentOfInertia = 0.0;
    double crossSectionArea = 0.0;
    double massDensity = 0.0;
    double tension = 0.0;
    double independentDamping = 0.0;
    double dependentDamping = 0.0;
    double length = 0.0;
    double excitationPoint = 0.0;
    double recordPoint = 0.0;
    std::uint32_t modelsMarked = 0;
    std::uint32_t voiceChanges = 0;
    VstInt32 voiceHistory[AudioSettings::kVoiceHistory] = {};
    bool settingsChanged = false; // an apply helper changed what the audio side renders with

    SettingsMailbox mailbox;

    // ---- audio side: only the processing thread touches these -----------------------------
    // Installs the newest posted settings, if any: marks the models when asked, resizes the
    // note list when the voice count changed.
    void takeSettings();
    void releaseKey(VstInt32 key); // releaseNote with the present release length

    std::unique_ptr<StringModel[]> models;
    struct ActiveNoteList
    {
        std::unique_ptr<VstInt32[]> activeNotes;
        VstInt32 lastVoice = -1; // no slots until the first resize
    } noteList;
    std::unique_ptr<AudioSettings> audio; // what the audio side renders with now
    std::uint32_t audioModelsMarked = 0;
    std::uint32_t audioVoiceChanges = 0;
    std::unique_ptr<float[]> mixBuffer; // one block's mix, reused across calls
    VstInt32 mixCapacity = 0;

    bool complete = false;
};
