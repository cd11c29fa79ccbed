// Resonator coefficients and the two rebuilds of a model's modes.
#include <cmath>
#include <new>
#include <numbers>

#include "model/StringModel.h"

int StringModel::computeCoefficients(int count, const ModeRecord* records, double p, double* a1,
                                     double* a2, double* b) const
{
    constexpr double pi = std::numbers::pi;
    const double T = samplePeriod;
    for (int i = 0; i < count; ++i) {
        const ModeRecord& r = records[i];
        const double decay = std::exp(r.sigma * T);
        a1[i] = 2.0 * decay * std::cos(r.omega * T);
        a2[i] = -std::exp(2.0 * r.sigma * T);
        b[i] = std::sin(r.modeNumber * pi * p) * std::sin(r.omega * T) * decay * r.weight / weightSum;
    }
    return count;
}

bool StringModel::allocateArrays()
{
    constexpr int n = kModeCapacity;
    modes.reset(new (std::nothrow) ModeRecord[n]);
    stateCurrent.reset(new (std::nothrow) double[n]());
    statePrevious.reset(new (std::nothrow) double[n]());
    coefA1.reset(new (std::nothrow) double[n]());
    coefA2.reset(new (std::nothrow) double[n]());
    coefB.reset(new (std::nothrow) double[n]());
    if (modes && stateCurrent && statePrevious && coefA1 && coefA2 && coefB) {
        modeCapacity = n;
        return true;
    }
    modes.reset();
    stateCurrent.reset();
    statePrevious.reset();
    coefA1.reset();
    coefA2.reset();
    coefB.reset();
    modeCapacity = 0;
    return false;
}

void StringModel::initialise()
{
    noteOn = false;
    releaseSamples = 0;

    if (modeCapacity == 0 && !allocateArrays()) {
        modeCount = 0;
        analyseModes(0, nullptr);
        ++modesRevision;
        return;
    }
    const int count = harmonicCount < modeNumberLimit ? harmonicCount : modeNumberLimit;
    const int n = selectModes(count, modes.get());
    modeCount = n;
    analyseModes(n, modes.get());
    computeCoefficients(n, modes.get(), recordPoint, coefA1.get(), coefA2.get(), coefB.get());
    for (int i = 0; i < n; ++i) {
        stateCurrent[i] = 0.0;
        statePrevious[i] = 0.0;
    }
    ++modesRevision;
}

namespace {

// The carried-over state of one continuing mode (new record, old omega and sigma, old states),
// the old states sampled with period oldT, the new ones with T.
void carryOver(const ModeRecord& mode, double oldOmega, double oldSigma, double T, double oldT, double& current,
               double& previous)
{
    const double thN = mode.omega * T;
    const double thO = oldOmega * oldT;
    const double rN = std::exp(mode.sigma * T);
    const double rO = std::exp(oldSigma * oldT);
    const double q = std::sin(thN) / std::sin(thO);
    const double c = current;
    const double v = previous;
    current = c * q + (std::cos(thN) - std::cos(thO) * q) * rO * v;
    previous = rO / rN * v;
}

} // namespace

int StringModel::recompute()
{
    return recomputeFrom(samplePeriod);
}

double StringModel::bandLimitAt(double rate)
{
    constexpr double referenceRate = 44100.0;
    constexpr double limit = 20000.0;
    return rate >= referenceRate ? limit : limit * rate / referenceRate;
}

int StringModel::changeSampleRate(double rate)
{
    const double oldPeriod = samplePeriod;
    samplePeriod = 1.0 / rate;
    bandLimit = bandLimitAt(rate);
    return recomputeFrom(oldPeriod);
}

int StringModel::recomputeFrom(double oldPeriod)
{
    if (modeCapacity == 0)
        return 1;

    // The old coefficients play no part in the rebuild, so their arrays keep what the
    // carry-over needs of the old modes while the new modes take the records' place.
    const int old = modeCount;
    double* oldOmega = coefA1.get();
    double* oldSigma = coefA2.get();
    double* oldNumber = coefB.get(); // mode numbers below 1000 are exact as doubles
    for (int k = 0; k < old; ++k) {
        oldOmega[k] = modes[k].omega;
        oldSigma[k] = modes[k].sigma;
        oldNumber[k] = modes[k].modeNumber;
    }

    const int count = harmonicCount < modeNumberLimit ? harmonicCount : modeNumberLimit;
    const int n = selectModes(count, modes.get());
    analyseModes(n, modes.get());

    // A continuing mode keeps its amplitude and its phase at the older state sample, and goes
    // on at its new frequency and decay. Modes pair up by mode number alone; both lists
    // ascend, so new mode i takes old mode k(i) with k rising with i. The states move in
    // place: a pair whose old entry lies below its new one is done from the top down, one
    // whose old entry lies at or above it from the bottom up, and neither order overwrites
    // an entry the other still has to read. New modes start at rest, last.
    const double T = samplePeriod;
    double* current = stateCurrent.get();
    double* previous = statePrevious.get();
    for (int i = n - 1, k = old - 1; i >= 0; --i) {
        const double mu = modes[i].modeNumber;
        while (k >= 0 && oldNumber[k] > mu)
            --k;
        if (k >= 0 && oldNumber[k] == mu && k < i) {
            current[i] = current[k];
            previous[i] = previous[k];
            carryOver(modes[i], oldOmega[k], oldSigma[k], T, oldPeriod, current[i], previous[i]);
        }
    }
    for (int i = 0, k = 0; i < n; ++i) {
        const double mu = modes[i].modeNumber;
        while (k < old && oldNumber[k] < mu)
            ++k;
        if (k < old && oldNumber[k] == mu && k >= i) {
            current[i] = current[k];
            previous[i] = previous[k];
            carryOver(modes[i], oldOmega[k], oldSigma[k], T, oldPeriod, current[i], previous[i]);
        }
    }
    for (int i = 0, k = 0; i < n; ++i) {
        const double mu = modes[i].modeNumber;
        while (k < old && oldNumber[k] < mu)
            ++k;
        if (!(k < old && oldNumber[k] == mu)) {
            current[i] = 0.0;
            previous[i] = 0.0;
        }
    }

    computeCoefficients(n, modes.get(), recordPoint, coefA1.get(), coefA2.get(), coefB.get());
    modeCount = n;
    ++modesRevision;
    return 0;
}
