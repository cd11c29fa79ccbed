// One output sample of a bank of second-order resonators: returns the sum of the present
// states (the output lags the input by one frame) and advances every mode by one sample with
// input x. The operation order is fixed so that every build produces the same samples.
#pragma once

#include <cstdint>

inline double stepResonators(std::int32_t count, double* __restrict stateCurrent,
                             double* __restrict statePrevious, const double* __restrict coefA1,
                             const double* __restrict coefA2, const double* __restrict coefB, double x)
{
    double s = 0.0;
    for (std::int32_t j = 0; j < count; ++j) {
        const double y = stateCurrent[j];
        s = s + y;
        stateCurrent[j] = y * coefA1[j] + statePrevious[j] * coefA2[j] + x * coefB[j];
        statePrevious[j] = y;
    }
    return s;
}
