// The per-sample work of a string: a bank of second-order resonators, one per mode.
//
// This is the plain form every faster one (plugin/RenderKernels.h) must match to the last
// bit: for each frame and each mode the same operations in the same order, the sum of a frame
// over the modes in ascending order.
#pragma once

#include <cstdint>

// One output sample: returns the sum of the present states (the output lags the input by one
// frame) and advances every mode by one sample with input x.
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
