// Resonator coefficients and the two rebuilds of a model's modes.
#include <cmath>
#include <new>
#include <numbers>

#include "model/StringModel.h"

namespace {

struct ModeArrays
{
    std::unique_ptr<double[]> stateCurrent;
    std::unique_ptr<double[]> statePrevious;
    std::unique_ptr<double[]> coefA1;
    std::unique_ptr<double[]> coefA2;
    std::unique_ptr<double[]> coefB;

    // False when an allocation failed. No mode needs no storage.
    bool allocate(int n)
    {
        if (n <= 0)
            return true;
        stateCurrent.reset(new (std::nothrow) double[n]);
        statePrevious.reset(new (std::nothrow) double[n]);
        coefA1.reset(new (std::nothrow) double[n]);
        coefA2.reset(new (std::nothrow) double[n]);
        coefB.reset(new (std::nothrow) double[n]);
        return stateCurrent && statePrevious && coefA1 && coefA2 && coefB;
    }
};

} // namespace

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

void StringModel::initialise()
{
    noteOn = false;
    releaseSamples = 0;

    const int count = harmonicCount < modeNumberLimit ? harmonicCount : modeNumberLimit;
    int n = selectModes(count, modes);
    ModeArrays arrays;
    stateCurrent.reset();
    statePrevious.reset();
    coefA1.reset();
    coefA2.reset();
    coefB.reset();
    if (n < 0 || !arrays.allocate(n)) {
        modes.reset();
        arrays = ModeArrays();
        n = 0;
    }
    modeCount = n;
    stateCurrent = std::move(arrays.stateCurrent);
    statePrevious = std::move(arrays.statePrevious);
    coefA1 = std::move(arrays.coefA1);
    coefA2 = std::move(arrays.coefA2);
    coefB = std::move(arrays.coefB);

    analyseModes(n, modes.get());
    computeCoefficients(n, modes.get(), recordPoint, coefA1.get(), coefA2.get(), coefB.get());
    for (int i = 0; i < n; ++i) {
        stateCurrent[i] = 0.0;
        statePrevious[i] = 0.0;
    }
}

int StringModel::recompute()
{
    // A string without modes stays without them.
    if (modeCount == 0)
        return 0;

    const int count = harmonicCount < modeNumberLimit ? harmonicCount : modeNumberLimit;
    std::unique_ptr<ModeRecord[]> newModes;
    const int n = selectModes(count, newModes);
    ModeArrays next;
    if (n < 0 || !next.allocate(n))
        return 1;

    analyseModes(n, newModes.get());
    computeCoefficients(n, newModes.get(), recordPoint, next.coefA1.get(), next.coefA2.get(),
                        next.coefB.get());

    // A continuing mode keeps its amplitude and its phase at the older state sample, and goes
    // on at its new frequency and decay. Modes pair up by mode number alone.
    const double T = samplePeriod;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const ModeRecord& mode = newModes[i];
        while (k < modeCount && modes[k].modeNumber < mode.modeNumber)
            ++k;
        if (k < modeCount && modes[k].modeNumber == mode.modeNumber) {
            const ModeRecord& old = modes[k];
            const double thN = mode.omega * T;
            const double thO = old.omega * T;
            const double rN = std::exp(mode.sigma * T);
            const double rO = std::exp(old.sigma * T);
            const double q = std::sin(thN) / std::sin(thO);
            const double c = stateCurrent[k];
            const double v = statePrevious[k];
            next.stateCurrent[i] = c * q + (std::cos(thN) - std::cos(thO) * q) * rO * v;
            next.statePrevious[i] = rO / rN * v;
        } else {
            next.stateCurrent[i] = 0.0;
            next.statePrevious[i] = 0.0;
        }
    }

    modes = std::move(newModes);
    stateCurrent = std::move(next.stateCurrent);
    statePrevious = std::move(next.statePrevious);
    coefA1 = std::move(next.coefA1);
    coefA2 = std::move(next.coefA2);
    coefB = std::move(next.coefB);
    modeCount = n;
    return 0;
}
