#include "plugin/StringSynth.h"

#include <algorithm>

#include "model/Resonators.h"

namespace {

// Keeps the resonators out of denormal range: a tiny input every 11th frame of each string,
// a tiny value every 10th frame of the mix.
constexpr double kStringGuard = 1e-30;
constexpr float kMixGuard = 1e-30f;
constexpr VstInt32 kGuardPeriod = 10;

// counter is one string's guard counter for one phase; it starts at 0 with every block.
double guardInput(VstInt32& counter)
{
    counter = counter + 1;
    if (counter > kGuardPeriod) {
        counter = 0;
        return kStringGuard;
    }
    return 0.0;
}

// Mixes one frame of a string: v is formed in double precision and only the sum with the mix
// is rounded to single precision. A string without modes has weightSum 0 and would put
// 0 / 0 into the mix, so it adds nothing.
inline void mixFrame(float& mixSample, const StringModel& m, double s, float gain)
{
    if (m.weightSum != 0.0) {
        const double v = s * m.velocity / 128 / m.weightSum * gain;
        mixSample = static_cast<float>(mixSample + v);
    }
}

inline void mixFrame(float& mixSample, const StringModel& m, double s)
{
    if (m.weightSum != 0.0) {
        const double v = s * m.velocity / 128 / m.weightSum;
        mixSample = static_cast<float>(mixSample + v);
    }
}

// The resonators run four frames at a time where they can (the inputs of those frames are
// known beforehand); everything that is per frame (the release gain and its step, the
// counters, the mix) still happens frame by frame in order, so the samples are those of a
// frame-by-frame loop.
void renderRelease(StringModel& m, float* mix, VstInt32 frames, VstInt32& counter, float t60)
{
    const VstInt32 count = std::min(frames, m.releaseSamples);
    VstInt32 k = 0;
    for (; k + 4 <= count; k += 4) {
        double x[4];
        for (double& input : x) {
            input = guardInput(counter);
        }
        double s[4];
        stepResonators4(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(), m.coefA2.get(),
                        m.coefB.get(), x, s);
        for (int f = 0; f < 4; ++f) {
            mixFrame(mix[k + f], m, s[f], m.releaseGain);
            m.releaseSamples = m.releaseSamples - 1;
            m.stepRelease(t60);
        }
    }
    for (; k < count; ++k) {
        const double e = guardInput(counter);
        const double s = stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(),
                                        m.coefA2.get(), m.coefB.get(), e);
        mixFrame(mix[k], m, s, m.releaseGain);
        m.releaseSamples = m.releaseSamples - 1;
        m.stepRelease(t60);
    }
}

// The input of the next held frame; moves the excitation on.
inline double heldInput(StringModel& m, const double* samples, VstInt32 length, VstInt32& counter)
{
    const double e = guardInput(counter);
    const double x = m.excitationPos < length ? e + samples[m.excitationPos] : e;
    // Past the longest window every position reads as "excitation over"; stopping there
    // keeps the count from overflowing however long the key is held.
    if (m.excitationPos < kMaxExcitationLength) {
        m.excitationPos = m.excitationPos + 1;
    }
    return x;
}

void renderHeld(StringModel& m, const ExcitationWindow& window, float* mix, VstInt32 frames, VstInt32& counter)
{
    const double* samples = window.excitationWindow.get();
    const VstInt32 length = samples != nullptr ? window.excitationLength : 0;
    VstInt32 k = 0;
    for (; k + 4 <= frames; k += 4) {
        double x[4];
        for (double& input : x) {
            input = heldInput(m, samples, length, counter);
        }
        double s[4];
        stepResonators4(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(), m.coefA2.get(),
                        m.coefB.get(), x, s);
        for (int f = 0; f < 4; ++f) {
            mixFrame(mix[k + f], m, s[f]);
        }
    }
    for (; k < frames; ++k) {
        const double x = heldInput(m, samples, length, counter);
        const double s = stepResonators(m.modeCount, m.stateCurrent.get(), m.statePrevious.get(), m.coefA1.get(),
                                        m.coefA2.get(), m.coefB.get(), x);
        mixFrame(mix[k], m, s);
    }
}

} // namespace

void StringSynth::processReplacing(float** /*inputs*/, float** outputs, VstInt32 sampleFrames)
{
    takeSettings();
    if (sampleFrames <= 0) {
        return;
    }
    float* left = outputs != nullptr ? outputs[0] : nullptr;
    float* right = outputs != nullptr ? outputs[1] : nullptr;
    if (!models || !mixBuffer || !audio) {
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

    // Long blocks are mixed in pieces that fit the mix buffer; every counter of the block
    // runs on across the pieces, so the samples are those of one piece of any length.
    VstInt32 releaseCounters[kNumKeys] = {};
    VstInt32 heldCounters[kNumKeys] = {};
    const float volumeNow = audio->volume;
    const float t60Now = audio->t60;
    float* mix = mixBuffer.get();
    for (VstInt32 start = 0; start < sampleFrames; start += mixCapacity) {
        const VstInt32 frames = std::min(mixCapacity, sampleFrames - start);
        for (VstInt32 k = 0; k < frames; ++k) {
            mix[k] = (start + k) % kGuardPeriod == 0 ? kMixGuard : 0.0f;
        }
        for (VstInt32 key = 0; key < kNumKeys; ++key) {
            StringModel& m = models[key];
            if (m.releaseSamples > 0) {
                renderRelease(m, mix, frames, releaseCounters[key], t60Now);
            }
            if (m.noteOn) {
                renderHeld(m, audio->window, mix, frames, heldCounters[key]);
            }
        }
        for (VstInt32 k = 0; k < frames; ++k) {
            const float sample = mix[k] * volumeNow;
            if (left != nullptr) {
                left[start + k] = sample;
            }
            if (right != nullptr) {
                right[start + k] = sample;
            }
        }
    }
}

void StringSynth::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // Overwrites the outputs as processReplacing does.
    processReplacing(inputs, outputs, sampleFrames);
}
