// One struck, stiff, damped string and the note that plays it: physical parameters in SI
// units, the vibration modes derived from them, one second-order resonator per mode, the
// pitch bookkeeping that keeps the string on its key, and the voice fields.
#pragma once

#include <cstdint>
#include <memory>

#include "model/ModeRecord.h"

class StringModel
{
public:
    StringModel();
    ~StringModel() = default;
    StringModel(const StringModel&) = delete;
    StringModel& operator=(const StringModel&) = delete;

    // Modal analysis. selectModes frees what dest holds, then stores up to count accepted
    // mode numbers in a new array there (left empty when none qualifies); returns how many,
    // or -1 when the array could not be allocated.
    int selectModes(int count, std::unique_ptr<ModeRecord[]>& dest) const;
    // Fills omega, sigma and weight of the first count records; sets lowestFrequency (Hz)
    // and weightSum. Returns count.
    int analyseModes(int count, ModeRecord* records);

    // Resonator coefficients for count modes with pickup point p. The state arrays are not
    // touched. Returns count.
    int computeCoefficients(int count, const ModeRecord* records, double p, double* a1, double* a2,
                            double* b) const;
    // Full rebuild from silence (construction only). Should an allocation fail, the model is
    // left without modes: silent, with weightSum 0.
    void initialise();
    // Rebuild that carries every continuing mode's vibration over. 0 done or nothing to do,
    // 1 an allocation failed (the model is then unchanged).
    int recompute();

    // Pitch. fitPitch: 0 success, -1 failure (with the error line on standard error).
    int fitPitch(double target);
    void tuneToKey(int key);

    // Voice state.
    void setParameters(double youngsModulus, double momentOfInertia, double crossSectionArea,
                       double massDensity, double tension, double independentDamping,
                       double dependentDamping, double length, double excitationPoint,
                       double recordPoint, int harmonicCount);
    void startNote(int velocity);
    void releaseNote(int samples);
    void stepRelease(float releaseTime);

    // Voice fields.
    std::int32_t velocity = 0;
    bool noteOn = false;
    std::int32_t releaseSamples = 0;
    float releaseGain = 1.0f;
    bool restart = false;
    bool paramsDirty = false;
    std::int32_t excitationPos = 0;

    // Physical parameters (SI units).
    double youngsModulus = 5.4e9;
    double momentOfInertia = 1.71e-13;
    double crossSectionArea = 5.188e-7;
    double massDensity = 1140.0;
    double tension = 60.97;
    double independentDamping = 0.003;
    double dependentDamping = 5e-5;
    double length = 0.65;
    double excitationPoint = 0.33;
    double recordPoint = 0.33;

    // Settings and derived values.
    double samplePeriod = 1.0 / 44100.0;
    double weightSum = 1.0;
    double bandLimit = 20000.0;
    std::int32_t tunedKey = 59;
    std::unique_ptr<ModeRecord[]> modes;
    std::int32_t modeCount = 0;
    std::int32_t harmonicCount = 10;
    std::int32_t modeNumberLimit = 1000;
    double lowestFrequency = 0.0;
    std::unique_ptr<double[]> stateCurrent;
    std::unique_ptr<double[]> statePrevious;
    std::unique_ptr<double[]> coefA1;
    std::unique_ptr<double[]> coefA2;
    std::unique_ptr<double[]> coefB;

private:
    // stepRelease's per-sample factor for the release time (and period) it was made for.
    float releaseStepTime = -1.0f;
    double releaseStepPeriod = 0.0;
    double releaseStepFactor = 1.0;
};
