#include <cmath>

#include "model/StringModel.h"

void StringModel::setParameters(const StringPhysics& physics, int harmonicCount)
{
    static_cast<StringPhysics&>(*this) = physics;
    this->harmonicCount = harmonicCount;
    paramsDirty = false;
}

// The states are left alone: a string struck again resumes what it still holds.
void StringModel::startNote(int velocity)
{
    this->velocity = velocity;
    noteOn = true;
    releaseSamples = 0;
    restart = true;
}

void StringModel::releaseNote(int samples)
{
    if (noteOn) {
        releaseSamples = samples;
        releaseGain = 1.0f;
    }
    noteOn = false;
}

double StringModel::releaseStep(float releaseTime)
{
    // The factor depends on the release time alone, and the renderer asks for it for every
    // releasing string in every pass: work it out again only when the time (or the period)
    // changes.
    if (!(releaseTime == releaseStepTime && samplePeriod == releaseStepPeriod)) {
        // ln(0.001): over releaseTime seconds the gain falls by 60 dB.
        constexpr double lnThousandth = -6.907755278982137;
        const float rate = static_cast<float>(lnThousandth / releaseTime);
        releaseStepFactor = std::exp(rate * samplePeriod);
        releaseStepTime = releaseTime;
        releaseStepPeriod = samplePeriod;
    }
    return releaseStepFactor;
}

void StringModel::stepRelease(float releaseTime)
{
    releaseGain = static_cast<float>(releaseGain * releaseStep(releaseTime));
}

void StringModel::silence()
{
    noteOn = false;
    releaseSamples = 0;
    for (std::int32_t i = 0; i < modeCount; ++i) {
        stateCurrent[i] = 0.0;
        statePrevious[i] = 0.0;
    }
    paramsDirty = true;
    pitchLost = true;
}
