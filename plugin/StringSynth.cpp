#include "plugin/StringSynth.h"

#include <new>

#include "editor/StringSynthEditor.h"

namespace {

// Blocks longer than this are mixed in pieces of this size (see StringSynthRender.cpp).
constexpr VstInt32 kMixBufferFrames = 2048;

} // namespace

StringSynth::StringSynth(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams)
{
    // The editor registers itself with this object (setEditor), which also sets the editor flag.
    new (std::nothrow) StringSynthEditor(this);

    independentDampingRef = 0.003;
    dependentDampingRef = 0.00005;

    models.reset(new (std::nothrow) StringModel[kNumKeys]);
    if (models) {
        for (VstInt32 k = 0; k < kNumKeys; ++k) {
            models[k].tuneToKey(k);
        }
    }

    programs.reset(new (std::nothrow) StringProgram[kNumPrograms]);
    for (VstInt32 c = 0; c < kNumChannels; ++c) {
        channelPrograms[c] = c;
    }
    if (programs) {
        {
            std::lock_guard<std::mutex> lock(controlMutex);
            initPrograms();
        }
        setProgram(0);
    }

    if (audioMaster != nullptr) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        hasVu(false);
        hasClip(false);
        isSynth(true);
        setUniqueID(kUniqueId);
    }

    {
        std::lock_guard<std::mutex> lock(controlMutex);
        fixedSampleRate = 44100;
        harmonicCount = 30;
        lastVoice = 3;
    }
    resizeNoteList(lastVoice + 1);
    {
        std::lock_guard<std::mutex> lock(controlMutex);
        buildExcitationWindow(excitation.excitationFunction);
        publishSettings();
    }

    mixBuffer.reset(new (std::nothrow) float[kMixBufferFrames]);
    mixCapacity = mixBuffer ? kMixBufferFrames : 0;

    suspend();

    complete = models && programs && noteList.activeNotes && excitation.excitationWindow && mixBuffer && audio;
}

StringSynth::~StringSynth()
{
    programs.reset();
    excitation.excitationWindow.reset();
    models.reset();
    noteList.activeNotes.reset();
    // The base destroys the editor.
}

void StringSynth::suspend()
{
    takeSettings();
    releaseAllNotes();
}

void StringSynth::resume()
{
    wantEvents(1);
}

void StringSynth::setSampleRate(float sampleRate)
{
    // Recorded only: the strings always run at fixedSampleRate.
    AudioEffectX::setSampleRate(sampleRate);
}

void StringSynth::setBlockSize(VstInt32 blockSize)
{
    // Recorded only: each processing call brings its own frame count.
    AudioEffectX::setBlockSize(blockSize);
}

StringSynthEditor* StringSynth::synthEditor()
{
    return static_cast<StringSynthEditor*>(editor);
}

void StringSynth::publishSettings()
{
    std::unique_ptr<AudioSettings> settings(new (std::nothrow) AudioSettings);
    if (!settings) {
        return; // the audio side keeps rendering with the settings it has
    }
    settings->physical[0] = youngsModulus;
    settings->physical[1] = momentOfInertia;
    settings->physical[2] = crossSectionArea;
    settings->physical[3] = massDensity;
    settings->physical[4] = tension;
    settings->physical[5] = independentDamping;
    settings->physical[6] = dependentDamping;
    settings->physical[7] = length;
    settings->physical[8] = excitationPoint;
    settings->physical[9] = recordPoint;
    settings->harmonicCount = harmonicCount;
    settings->volume = volume;
    settings->t60 = t60;
    settings->lastVoice = lastVoice;
    settings->modelsMarked = modelsMarked;
    settings->voiceChanges = voiceChanges;
    for (std::uint32_t i = 0; i < AudioSettings::kVoiceHistory; ++i) {
        settings->voiceHistory[i] = voiceHistory[i];
    }
    settings->window.excitationFunction = excitation.excitationFunction;
    // Without samples there is nothing to feed, whatever length the working copy holds.
    settings->window.excitationLength = excitation.excitationWindow ? excitation.excitationLength : 0;
    if (excitation.excitationWindow) {
        const VstInt32 n = excitation.excitationLength;
        settings->window.excitationWindow.reset(new (std::nothrow) double[n > 0 ? n : 1]);
        if (!settings->window.excitationWindow) {
            return; // never hand over a settings record without its window
        }
        for (VstInt32 i = 0; i < n; ++i) {
            settings->window.excitationWindow[i] = excitation.excitationWindow[i];
        }
    }
    mailbox.post(std::move(settings));
}

void StringSynth::requestVoices(VstInt32 last)
{
    lastVoice = last;
    ++voiceChanges;
    voiceHistory[(voiceChanges - 1) % AudioSettings::kVoiceHistory] = last;
}

void StringSynth::takeSettings()
{
    std::unique_ptr<AudioSettings> fresh = mailbox.take();
    if (!fresh) {
        return;
    }
    if (models && fresh->modelsMarked != audioModelsMarked) {
        for (VstInt32 k = 0; k < kNumKeys; ++k) {
            models[k].paramsDirty = true;
        }
    }
    audioModelsMarked = fresh->modelsMarked;
    if (noteList.activeNotes) {
        // Replay, in order, the voice changes made since the last settings this side took.
        const std::uint32_t missed = fresh->voiceChanges - audioVoiceChanges;
        const std::uint32_t replay = missed < AudioSettings::kVoiceHistory ? missed : AudioSettings::kVoiceHistory;
        for (std::uint32_t back = replay; back > 0; --back) {
            const std::uint32_t change = fresh->voiceChanges - back; // zero-based change number
            resizeNoteList(fresh->voiceHistory[change % AudioSettings::kVoiceHistory] + 1);
        }
        if (fresh->lastVoice != noteList.lastVoice) {
            resizeNoteList(fresh->lastVoice + 1);
        }
    }
    audioVoiceChanges = fresh->voiceChanges;
    // Freeing is left to the control side's next post: this thread never frees.
    mailbox.retire(std::move(audio));
    audio = std::move(fresh);
}
