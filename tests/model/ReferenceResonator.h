// The plain scalar resonator bank, one mode at a time: the yardstick for every faster step.
// Each mode outputs its latest value, then moves on to a1 * y[n-1] + a2 * y[n-2] + b * x.
#pragma once

#include <vector>

#include "model/StringModel.h"

class ReferenceResonator
{
public:
    // Takes a copy of the model's coefficients and states.
    explicit ReferenceResonator(const StringModel& m)
    {
        for (int i = 0; i < m.modeCount; ++i) {
            Mode mode;
            mode.a1 = m.coefA1[i];
            mode.a2 = m.coefA2[i];
            mode.b = m.coefB[i];
            mode.latest = m.stateCurrent[i];
            mode.before = m.statePrevious[i];
            modes.push_back(mode);
        }
    }

    // One sample with input x; returns the sum of the outputs, lowest mode first.
    double step(double x)
    {
        double sum = 0.0;
        for (Mode& mode : modes) {
            const double out = mode.latest;
            sum = sum + out;
            const double feedback = mode.a1 * out + mode.a2 * mode.before;
            mode.before = out;
            mode.latest = feedback + mode.b * x;
        }
        return sum;
    }

    double latest(int i) const { return modes[i].latest; }
    double before(int i) const { return modes[i].before; }
    int size() const { return static_cast<int>(modes.size()); }

private:
    struct Mode
    {
        double a1;
        double a2;
        double b;
        double latest;
        double before;
    };
    std::vector<Mode> modes;
};
