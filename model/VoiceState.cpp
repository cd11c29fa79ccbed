#include <cmath>

#include "model/StringModel.h"

void StringModel::setParameters(double youngsModulus, double momentOfInertia, double crossSectionArea,
                                double massDensity, double tension, double independentDamping,
                                double dependentDamping, double length, double excitationPoint,
                                double recordPoint, int harmonicCount)
{
    this->youngsModulus = youngsModulus;
    this->momentOfInertia = momentOfInertia;
    this->crossSectionArea = crossSectionArea;
    this->massDensity = massDensity;
    this->tension = tension;
    this->independentDamping = independentDamping;
    this->dependentDamping = dependentDamping;
    this->length = length;
    this->excitationPoint = excitationPoint;
    this->recordPoint = recordPoint;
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
    // The factor depends on the release time alone, and a releasing string takes this step
    // every frame: work it out again only when the time (or the period) changes.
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
