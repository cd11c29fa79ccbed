// What the audio thread needs of the control side's state, as one immutable record, and the
// lock-free hand-over of such records from the control threads to the audio thread.
//
// The control side (setParameter, setProgram, from any host thread) keeps the programs and
// the working copy under its own mutex and, after every change, posts a fresh AudioSettings.
// The audio thread takes the newest one at the start of each event or processing call, so a
// rebuilt excitation window or a new voice count reaches it only between blocks, complete.
// The audio thread never frees: it hands the record it replaces back through a lock-free
// stack, and the next post frees those.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "model/ExcitationWindow.h"

struct AudioSettings
{
    // youngsModulus .. recordPoint, in the order StringModel::setParameters takes them.
    double physical[10] = {};
    std::int32_t harmonicCount = 30;
    float volume = 1.0f;
    float t60 = 1.0f;
    std::int32_t lastVoice = 3;
    // Every voice-count change acts on the note list, even when several arrive between two
    // blocks (4 -> 2 -> 4 pushes the oldest keys out, then adds empty slots): the number of
    // changes asked for so far, and the last voice index of the latest ones, change n at
    // voiceHistory[(n - 1) % kVoiceHistory].
    static constexpr std::uint32_t kVoiceHistory = 16;
    std::uint32_t voiceChanges = 0;
    std::int32_t voiceHistory[kVoiceHistory] = {};
    // Changes whenever every string model must take new values at its next note-on.
    std::uint32_t modelsMarked = 0;
    ExcitationWindow window; // its own copy of the samples

    AudioSettings* nextRetired = nullptr; // link of the retire stack
};

class SettingsMailbox
{
public:
    SettingsMailbox() = default;
    ~SettingsMailbox();
    SettingsMailbox(const SettingsMailbox&) = delete;
    SettingsMailbox& operator=(const SettingsMailbox&) = delete;

    // Control side (callers serialise among themselves). Replaces a record the audio thread
    // has not taken yet, and frees the records it has retired.
    void post(std::unique_ptr<AudioSettings> settings);
    // Audio side: the newest posted record, or null when nothing changed.
    std::unique_ptr<AudioSettings> take();
    // Audio side: gives back a record that is no longer used; never blocks, never frees.
    void retire(std::unique_ptr<AudioSettings> settings);

private:
    void freeRetired();

    std::atomic<AudioSettings*> pending{nullptr};
    std::atomic<AudioSettings*> retired{nullptr};
};
