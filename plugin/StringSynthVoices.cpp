#include "plugin/StringSynth.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;

bool isKey(VstInt32 key)
{
    return key >= 0 && key < kNumKeys;
}

} // namespace

VstInt32 StringSynth::processEvents(VstEvents* events)
{
    noteProcessingThread();
    takeSettings();
    if (events == nullptr) {
        return 1;
    }
    // The host's array really holds numEvents entries, more than the two it is declared with.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType) {
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
        if (status != kNoteOn && status != kNoteOff) {
            continue;
        }
        const VstInt32 key = midi->midiData[1] & 0x7F;
        const VstInt32 velocity = status == kNoteOff ? 0 : midi->midiData[2] & 0x7F;
        if (pendingCount == kPendingCapacity) {
            actOnPending(); // more than a block can hold: the waiting ones act now, in order
        }
        if (pendingCount == 0 && midi->deltaFrames <= 0) {
            actOnNote(key, velocity);
        } else {
            pendingNotes[pendingCount] = PendingNote{midi->deltaFrames, pendingCount, key, velocity};
            ++pendingCount;
        }
    }
    return 1;
}

void StringSynth::actOnNote(VstInt32 key, VstInt32 velocity)
{
    if (velocity == 0) {
        handleNoteOff(key);
    } else {
        handleNoteOn(key, velocity);
    }
}

void StringSynth::actOnPending()
{
    std::sort(pendingNotes, pendingNotes + pendingCount, [](const PendingNote& a, const PendingNote& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    const VstInt32 count = pendingCount;
    pendingCount = 0;
    for (VstInt32 i = 0; i < count; ++i) {
        actOnNote(pendingNotes[i].key, pendingNotes[i].velocity);
    }
}

void StringSynth::handleNoteOn(VstInt32 key, VstInt32 velocity)
{
    if (!isKey(key) || !models || !noteList.activeNotes) {
        return;
    }
    // When the list is full the oldest voice is stolen: released (it fades, it is not cut),
    // then pushed out of the list by the new key.
    if (noteList.activeNotes[noteList.lastVoice] != kEmptySlot) {
        releaseKey(noteList.activeNotes[0]);
    }
    addToNoteList(key);
    StringModel& model = models[key];
    if (model.paramsDirty) {
        model.setParameters(audio.physics, audio.harmonicCount);
        renderer.syncStates(models.get(), key); // the refit carries the string's vibration over
        model.tuneToKey(key);
        if (model.unreportedFailedFits != 0) {
            failedFitLines.fetch_add(static_cast<std::uint32_t>(model.unreportedFailedFits), std::memory_order_relaxed);
            model.unreportedFailedFits = 0;
        }
    }
    model.startNote(velocity);
    releaseDue[key] = false; // struck again: held until its own note-off
}

void StringSynth::handleNoteOff(VstInt32 key)
{
    if (!isKey(key) || !models || !noteList.activeNotes) {
        return;
    }
    VstInt32* slots = noteList.activeNotes.get();
    const VstInt32 last = noteList.lastVoice;
    VstInt32 found = 0;
    while (found <= last && slots[found] != key) {
        ++found;
    }
    if (found > last) {
        return;
    }
    // A note struck in this block has not sounded yet: it is held for the block and
    // released when the block is done.
    const StringModel& model = models[key];
    if (model.noteOn && model.restart) {
        releaseDue[key] = true;
    } else {
        releaseKey(key);
    }
    for (VstInt32 i = found + 1; i <= last; ++i) {
        slots[i - 1] = slots[i];
    }
    slots[last] = kEmptySlot;
}

void StringSynth::releaseAllNotes()
{
    if (!noteList.activeNotes) {
        return;
    }
    VstInt32* slots = noteList.activeNotes.get();
    for (VstInt32 i = 0; i <= noteList.lastVoice; ++i) {
        if (slots[i] != kEmptySlot) {
            releaseKey(slots[i]);
        }
    }
    for (VstInt32 i = 0; i <= noteList.lastVoice; ++i) {
        slots[i] = kEmptySlot;
    }
}

void StringSynth::resizeNoteList(VstInt32 count)
{
    if (count < 1) {
        count = 1;
    } else if (count > kMaxVoices) {
        count = kMaxVoices;
    }
    if (!noteList.activeNotes) {
        return;
    }
    // The list keeps its room for kMaxVoices slots; only the number in use changes.
    VstInt32 kept[kMaxVoices];
    const VstInt32 keptCount = noteList.lastVoice + 1;
    for (VstInt32 i = 0; i < keptCount; ++i) {
        kept[i] = noteList.activeNotes[i];
    }
    for (VstInt32 i = 0; i < count; ++i) {
        noteList.activeNotes[i] = kEmptySlot;
    }
    noteList.lastVoice = count - 1;
    for (VstInt32 i = 0; i < keptCount; ++i) {
        addToNoteList(kept[i]);
    }
}

void StringSynth::addToNoteList(VstInt32 key)
{
    if (!isKey(key) || !noteList.activeNotes) {
        return;
    }
    VstInt32* slots = noteList.activeNotes.get();
    const VstInt32 last = noteList.lastVoice;
    if (slots[last] == kEmptySlot) {
        VstInt32 free = 0;
        while (slots[free] != kEmptySlot) {
            ++free;
        }
        slots[free] = key;
        return;
    }
    // The key pushed out is not released: its string stays held outside the list.
    for (VstInt32 i = 1; i <= last; ++i) {
        slots[i - 1] = slots[i];
    }
    slots[last] = key;
}

void StringSynth::releaseKey(VstInt32 key)
{
    if (!isKey(key) || !models) {
        return;
    }
    // The rate x t60 in double precision, truncated; a t60 extrapolated far beyond its range
    // (or not a number) must not overflow the sample count.
    const double t60Seconds = static_cast<double>(audio.t60);
    const double product = synthesisRate * t60Seconds;
    VstInt32 samples = 0;
    if (product >= static_cast<double>(INT_MAX)) {
        samples = INT_MAX;
    } else if (product > 0.0) {
        samples = static_cast<VstInt32>(product);
    }
    models[key].releaseNote(samples);
}

void StringSynth::releasePending()
{
    for (VstInt32 key = 0; key < kNumKeys; ++key) {
        if (releaseDue[key]) {
            releaseDue[key] = false;
            releaseKey(key);
        }
    }
}
