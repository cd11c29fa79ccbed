#include "plugin/StringSynth.h"

#include <algorithm>

void StringSynth::processReplacing(float** /*inputs*/, float** outputs, VstInt32 sampleFrames)
{
    noteProcessingThread();
    takeSettings();
    if (sampleFrames <= 0) {
        return;
    }
    float* left = outputs != nullptr ? outputs[0] : nullptr;
    float* right = outputs != nullptr ? outputs[1] : nullptr;
    if (!complete) {
        pendingCount = 0;
        for (VstInt32 k = 0; k < sampleFrames; ++k) {
            if (left != nullptr) {
                left[k] = 0.0f;
            }
            if (right != nullptr) {
                right[k] = 0.0f;
            }
        }
        return;
    }

    // Up to each waiting event's frame (a frame beyond the block counts as its last), the
    // event, and on; events of one frame act in the order they came.
    const VstInt32 last = sampleFrames - 1;
    for (VstInt32 i = 0; i < pendingCount; ++i) {
        PendingNote& note = pendingNotes[i];
        note.frame = note.frame < 0 ? 0 : (note.frame > last ? last : note.frame);
    }
    std::sort(pendingNotes, pendingNotes + pendingCount, [](const PendingNote& a, const PendingNote& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    VstInt32 next = 0;
    for (VstInt32 from = 0; from < sampleFrames;) {
        for (; next < pendingCount && pendingNotes[next].frame <= from; ++next) {
            actOnNote(pendingNotes[next].key, pendingNotes[next].velocity);
        }
        const VstInt32 to = next < pendingCount ? pendingNotes[next].frame : sampleFrames;
        renderSpan(left, right, from, to);
        from = to;
    }
    pendingCount = 0;
    addFadeTail(left, right, sampleFrames);
}

void StringSynth::renderSpan(float* left, float* right, VstInt32 from, VstInt32 to)
{
    // The excitation restarts before the first frame rendered after the note start.
    for (VstInt32 key = 0; key < kNumKeys; ++key) {
        StringModel& m = models[key];
        if (m.noteOn && m.restart) {
            m.excitationPos = 0;
            m.restart = false;
        }
    }
    renderer.render(models.get(), excitation, audio.volume, audio.t60, left != nullptr ? left + from : nullptr,
                    right != nullptr ? right + from : nullptr, to - from, *kernels, from);
    // A note struck and released at one frame sounds up to the next event or the block's end.
    releasePending();
}

void StringSynth::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // Overwrites the outputs as processReplacing does.
    processReplacing(inputs, outputs, sampleFrames);
}
