// Modes of the stiff, damped string with fixed ends: omega^2 = c4 gamma^4 + c2 gamma^2 - c0,
// sigma = -D1 - D3 gamma^2, gamma = mu pi / l.
#include <cmath>
#include <numbers>

#include "model/StringModel.h"

namespace {

struct FrequencyTerms
{
    double D1;
    double D3;
    double c4;
    double c2;
    double c0;
};

FrequencyTerms frequencyTerms(const StringModel& m)
{
    const double rho = m.massDensity;
    const double A = m.crossSectionArea;
    FrequencyTerms t;
    t.D1 = m.independentDamping / 2.0 / rho / A;
    t.D3 = m.dependentDamping / 2.0 / rho / A;
    t.c4 = m.youngsModulus * m.momentOfInertia / rho / A - t.D3 * t.D3;
    t.c2 = m.tension / rho / A - m.independentDamping * t.D3 / rho / A;
    t.c0 = t.D1 * t.D1;
    return t;
}

} // namespace

int StringModel::selectModes(int count, ModeRecord* dest) const
{
    int capacity = count < modeNumberLimit - 1 ? count : modeNumberLimit - 1;
    if (capacity > kModeCapacity)
        capacity = kModeCapacity;
    if (capacity <= 0 || dest == nullptr)
        return 0;

    constexpr double pi = std::numbers::pi;
    const FrequencyTerms t = frequencyTerms(*this);
    const double g = (pi / length) * (pi / length);
    const double omegaLimit = 6.283185307179586 * bandLimit;
    int n = 0;
    // Overdamped (u <= 0) and too high modes are skipped without ending the search: a higher
    // mode may still qualify.
    for (std::int32_t mu = 1; n < capacity && mu < modeNumberLimit; ++mu) {
        const double m = mu;
        const double u = t.c4 * (g * g) * ((m * m) * (m * m)) + t.c2 * g * (m * m) - t.c0;
        if (u > 0.0 && std::sqrt(u) < omegaLimit)
            dest[n++].modeNumber = mu;
    }
    return n;
}

int StringModel::analyseModes(int count, ModeRecord* records)
{
    constexpr double pi = std::numbers::pi;
    lowestFrequency = 1e30;
    weightSum = 0.0;
    const FrequencyTerms t = frequencyTerms(*this);
    for (int i = 0; i < count; ++i) {
        ModeRecord& r = records[i];
        const double gamma = r.modeNumber * pi / length;
        const double gamma2 = gamma * gamma;
        r.omega = std::sqrt(t.c4 * (gamma2 * gamma2) + t.c2 * gamma2 - t.c0);
        r.sigma = -t.D1 - t.D3 * gamma2;
        r.weight = 2.0 * std::sin(r.modeNumber * pi * excitationPoint) / length / r.omega / massDensity
                   / crossSectionArea;
        if (r.omega < lowestFrequency)
            lowestFrequency = r.omega;
        weightSum = weightSum + std::fabs(r.weight);
    }
    // The eight-digit constant is part of the tuning: every retune aims at what this reports.
    lowestFrequency = lowestFrequency / 6.2831853;
    return count;
}
