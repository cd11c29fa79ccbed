#include "plugin/StringSynth.h"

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

    // The excitation restarts once per block, before any frame.
    for (VstInt32 key = 0; key < kNumKeys; ++key) {
        StringModel& m = models[key];
        if (m.noteOn && m.restart) {
            m.excitationPos = 0;
            m.restart = false;
        }
    }
    renderer.render(models.get(), excitation, audio.volume, audio.t60, left, right, sampleFrames, *kernels);
    releasePending();
}

void StringSynth::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // Overwrites the outputs as processReplacing does.
    processReplacing(inputs, outputs, sampleFrames);
}
